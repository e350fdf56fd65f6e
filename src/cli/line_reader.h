// The lines of --stdin: read from a file descriptor in chunks; what is written is flushed
// before each read that may wait, so that a program talking to us line by line gets each
// answer before it sends the next query. A line is held once, in the reader's buffer; a line
// longer than MaxLineBytes is passed over without being held.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cli/output.h"

class TLineReader {
 public:
  // The longest line taken: what the clipboard's reader takes of an offer.
  static constexpr size_t MaxLineBytes = size_t{64} << 20;

  struct TLine {
    std::string_view Text;  // without its LF; valid until the next call
    bool TooLong = false;   // longer than MaxLineBytes: Text is empty
  };

  TLineReader(int fd, TOutput& out) : Fd(fd), Out(out) {}

  // The next line; none at the end of input. Raises std::system_error when reading fails.
  std::optional<TLine> Next();

 private:
  // Reads the next chunk after the buffer's bytes; false at the end of input.
  bool ReadMore();
  // Reads on past the rest of a line too long to hold, up to and without its LF.
  void SkipLine();

  int Fd;
  TOutput& Out;
  std::string Buffer;
  size_t Start = 0;    // where the next line begins
  size_t Scanned = 0;  // bytes from Start on known to hold no LF
  bool AtEnd = false;
};
