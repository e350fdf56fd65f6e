// The line rules of every text file, shared by the whole-file cutter of a section's text and
// the streaming one of the section list. LF ends a line and every CR is dropped, which reads
// CR LF as a line end and drops a lone CR from its line. The first byte 26 ends the data
// wherever it stands: at a line start that is the rule; inside a line we end the file there
// too rather than read on, as the old run-time's Ctrl-Z did, and the text before it is the
// last line. A line whose text is empty makes no entry (it would only be a blank one), nor
// does a line whose first byte is "/" (a comment).
#pragma once

#include <cstring>
#include <string_view>

namespace line_rules {

inline constexpr char EndOfData = 26;

// The first `c` in [p, end), or end.
inline const char* Find(const char* p, const char* end, char c) {
  const void* at = std::memchr(p, c, static_cast<size_t>(end - p));
  return at ? static_cast<const char*>(at) : end;
}

// Where the data in [p, end) ends: at its first byte 26, or at end.
inline const char* DataEnd(const char* p, const char* end) { return Find(p, end, EndOfData); }

// Calls piece(from, to) for each run of [p, end) between CRs, in order: together they are the
// bytes without their CRs.
template <class F>
void ForEachPieceWithoutCr(const char* p, const char* end, F&& piece) {
  while (p < end) {
    const char* cr = Find(p, end, '\r');
    piece(p, cr);
    p = cr < end ? cr + 1 : end;
  }
}

// Whether a line, its CRs dropped, makes an entry.
inline bool MakesEntry(std::string_view line) { return !line.empty() && line[0] != '/'; }

}  // namespace line_rules
