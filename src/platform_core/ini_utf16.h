// Settings files saved in UTF-16 (with a byte-order mark, as Windows' Notepad saves "Unicode"):
// their text in Windows-1250 for the INI rules, and the way back. Internal to the INI functions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ini {

struct TUtf16Text {
  bool BigEndian = false;
  std::string Raw;   // the file's bytes, mark included
  std::string Text;  // the text after the mark in Windows-1250; '?' for what it lacks
  // The UTF-16 unit (counted after the mark) where the character at each byte of Text begins,
  // and one more entry for the end: Raw's units [UnitAt[b], UnitAt[e]) are Text's [b, e).
  std::vector<uint32_t> UnitAt;
};

// The UTF-16 text of `bytes` when they start with a UTF-16 byte-order mark, else nothing. A
// lone surrogate reads as '?'; an odd last byte is dropped.
std::optional<TUtf16Text> DecodeUtf16(std::string_view bytes);

// Appends Windows-1250 `text` to `out` in UTF-16.
void AppendUtf16(std::string& out, std::string_view text, bool bigEndian);

}  // namespace ini
