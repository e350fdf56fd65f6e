/*
 * Cuts the bytes of a descriptor into lines in one buffer. Next returns a view into it and only
 * moves Start; the bytes are erased by a later call, once no whole line is left.
 */
#include "cli/line_reader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace {

constexpr size_t kChunkBytes = size_t{1} << 16;

}  // namespace

bool TLineReader::ReadMore() {
  Out.Flush();
  for (;;) {
    const size_t have = Buffer.size();
    Buffer.resize(have + kChunkBytes);
    const ssize_t got = read(Fd, Buffer.data() + have, kChunkBytes);
    // Cut back to the bytes that came, on failure too, so that none of the filler is taken for
    // input.
    Buffer.resize(have + static_cast<size_t>(got > 0 ? got : 0));
    if (got > 0) return true;
    if (got == 0) return false;
    if (errno != EINTR) throw std::system_error(errno, std::generic_category());
  }
}

void TLineReader::SkipLine() {
  Buffer = {};  // its pages go back now
  Start = Scanned = 0;
  while (!AtEnd) {
    if (!ReadMore()) {
      AtEnd = true;
    } else if (const size_t lf = Buffer.find('\n'); lf != std::string::npos) {
      Buffer.erase(0, lf);  // the LF ends the long line below
      return;
    } else {
      Buffer.clear();
    }
  }
}

std::optional<TLineReader::TLine> TLineReader::Next() {
  for (;;) {
    if (const size_t lf = Buffer.find('\n', Start + Scanned); lf != std::string::npos) {
      const std::string_view line(Buffer.data() + Start, lf - Start);
      Start = lf + 1;
      Scanned = 0;
      if (line.size() > MaxLineBytes) return TLine{{}, true};
      return TLine{line, false};
    }
    // After the next read the search begins at the new bytes, not again at the line's start.
    Scanned = Buffer.size() - Start;
    if (Scanned > MaxLineBytes) {
      SkipLine();
      Start = Buffer.empty() ? 0 : 1;  // past the LF that ended it
      return TLine{{}, true};
    }
    if (AtEnd) {
      // Input ending in an LF gives no extra empty line; a last line without one is still
      // returned.
      if (Start == Buffer.size()) return std::nullopt;
      const std::string_view line(Buffer.data() + Start, Buffer.size() - Start);
      Start = Buffer.size();
      return TLine{line, false};
    }
    // The lines before Start are done with: the buffer holds the current line only.
    Buffer.erase(0, Start);
    Start = 0;
    if (!ReadMore()) AtEnd = true;
  }
}
