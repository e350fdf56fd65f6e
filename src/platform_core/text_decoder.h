// Text files saved as UTF-8 or UTF-16 read as the Windows-1250 text that every later step
// expects. A file that starts with a UTF-16 byte-order mark is UTF-16; one that starts with a
// UTF-8 mark, or whose data is well-formed UTF-8 holding at least one multi-byte sequence, is
// UTF-8; every other file is Windows-1250 and passes through unchanged. The data ends at the
// end of the file or at its first byte 26. A mark is not part of the text. Characters that
// Windows-1250 lacks, lone surrogates and the odd last byte of UTF-16 become '?' (the byte is
// dropped) and are counted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace unicode_text {

// The byte-order marks a text file may start with.
enum class TMark { None, Utf8, Utf16Le, Utf16Be };

// The mark that `bytes` start with (EF BB BF, FF FE or FE FF; fewer bytes are no mark).
TMark ByteOrderMark(std::string_view bytes);

// The length of `mark` in bytes.
size_t MarkSize(TMark mark);

// The length of the longest start of `bytes` made of whole well-formed UTF-8 sequences
// (shortest forms, no surrogates, nothing above U+10FFFF). `truncated` says whether the bytes
// after it are the start of such a sequence cut off by the end of `bytes`.
size_t WellFormedUtf8Length(std::string_view bytes, bool& truncated);

// Whether all of `bytes` is well-formed UTF-8.
bool IsWellFormedUtf8(std::string_view bytes);

// The code points of well-formed UTF-8 `utf8`.
std::u32string CodePoints(std::string_view utf8);

// Writes the Windows-1250 form of well-formed UTF-8 [p, end) at `out`, which may be `p`
// itself (the text never grows), and gives the end of what it wrote; adds the characters
// replaced by '?' to `replaced`.
char* Utf8ToCp1250(const char* p, const char* end, char* out, size_t& replaced);

// Turns the whole text of a file, bytes [0, size) of `text`, into Windows-1250 by the rules
// above, in place where it can (a Windows-1250 or ASCII file is left as it is); `size` becomes
// the text's length, with at least `room` bytes kept after it. Gives the characters replaced
// by '?'.
size_t DecodeWholeFile(std::string& text, size_t& size, size_t room);

}  // namespace unicode_text

// Turns the bytes of a text file, fed in pieces of any size, into Windows-1250 text. The file
// is read once: while a file might still be UTF-8 (well-formed so far, with a multi-byte
// sequence) its bytes are held back until the end of the data or the first byte that breaks
// it decides; a Windows-1250 file is handed on as it comes.
class TTextDecoder {
 public:
  enum class TEncoding { Undecided, Cp1250, Utf8, Utf16Le, Utf16Be };

  // The text of the next `bytes` of the file, valid until the next call; may be empty while
  // the encoding is undecided.
  std::string_view Feed(std::string_view bytes);

  // The rest of the text, at the end of the file.
  std::string_view Finish();

  // The characters replaced by '?' (and bytes dropped) so far.
  size_t Replaced() const { return ReplacedCount; }

  // The encoding the bytes so far were taken for; Undecided while they do not tell.
  TEncoding Encoding() const;

 private:
  enum class TState { Start, Ascii, MaybeUtf8, Cp1250, Utf8, Utf16Le, Utf16Be };

  std::string_view Begin(std::string_view bytes);
  std::string_view FeedAscii(std::string_view bytes);
  std::string_view FeedMaybeUtf8(std::string_view before);
  std::string_view FeedUtf16(std::string_view bytes);
  void PutUtf16Unit(char16_t unit);
  void EndUtf8(size_t dataEnd, bool endOfData);
  std::string_view FinishState();

  TState State = TState::Start;
  std::string Head;    // the first bytes, until there are enough to look for a mark
  std::string Held;    // bytes held back while the file may be UTF-8
  size_t Checked = 0;  // the start of Held known to be whole well-formed sequences
  std::string Out;     // converted text handed out
  int OddByte = -1;    // a UTF-16 byte waiting for its partner
  char16_t High = 0;   // a high surrogate waiting for its low one
  size_t ReplacedCount = 0;
};
