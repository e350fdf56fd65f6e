// The line rules of every text file: TLineCutter turns bytes, fed in chunks of any size, into
// the texts of the file's non-comment lines. LF ends a line and every CR is dropped, which
// reads CR LF as a line end and drops a lone CR from its line. The first byte 26 ends the
// data wherever it stands: at a line start that is the rule; inside a line we end the file
// there too rather than read on, as the old run-time's Ctrl-Z did, and the text before it is
// the last line. Lines whose text is empty are not handed on: a blank line would only make a
// blank entry. A line whose first byte is "/" is a comment.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

class TLineCutter {
 public:
  // Cuts `bytes`, handing each finished line to `onLine` (a const std::string&); false once
  // the data has ended, so that nothing more need be read.
  template <class F>
  bool Feed(std::string_view bytes, F&& onLine) {
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    bool ended = false;
    if (const void* eod = std::memchr(p, kEndOfData, bytes.size())) {
      end = static_cast<const char*>(eod);
      ended = true;
    }
    while (p < end) {
      const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
      AppendWithoutCr(p, lf ? lf : end);
      if (!lf) break;
      Emit(onLine);
      p = lf + 1;
    }
    if (ended) Emit(onLine);
    return !ended;
  }

  // Hands on the last line, which needs no line end; call it at the end of the file.
  template <class F>
  void Finish(F&& onLine) {
    Emit(onLine);
  }

 private:
  static constexpr char kEndOfData = 26;

  void AppendWithoutCr(const char* p, const char* end) {
    while (p < end) {
      const char* cr = static_cast<const char*>(std::memchr(p, '\r', end - p));
      const char* stop = cr ? cr : end;
      Line.append(p, stop);
      p = cr ? cr + 1 : end;
    }
  }

  template <class F>
  void Emit(F&& onLine) {
    if (!Line.empty() && Line[0] != '/') onLine(static_cast<const std::string&>(Line));
    Line.clear();  // keeps its capacity: no allocation per line
  }

  std::string Line;  // the line being cut, possibly begun in an earlier chunk
};
