/*
 * Converts marked UTF-16 bytes to one Windows-1250 byte per character, and such text back to
 * UTF-16 units. DecodeUtf16 also keeps the raw bytes and a map from text positions to units, so a
 * caller can copy an untouched stretch exactly instead of encoding its '?' replacements.
 * AppendUtf16 writes no byte-order mark; the caller has to supply it.
 */
#include "platform_core/ini_utf16.h"

#include "platform_core/cp1250.h"

namespace ini {

namespace {

void AppendUnit(std::string& out, uint16_t unit, bool bigEndian) {
  const char high = static_cast<char>(unit >> 8);
  const char low = static_cast<char>(unit & 0xFF);
  // U+0104 becomes 01 04 in big-endian order and 04 01 in little-endian order.
  out.push_back(bigEndian ? high : low);
  out.push_back(bigEndian ? low : high);
}

bool IsHighSurrogate(uint16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(uint16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::optional<TUtf16Text> DecodeUtf16(std::string_view bytes) {
  if (bytes.size() < 2) return std::nullopt;
  const auto b0 = static_cast<uint8_t>(bytes[0]);
  const auto b1 = static_cast<uint8_t>(bytes[1]);
  if (!((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF))) return std::nullopt;
  TUtf16Text out;
  out.BigEndian = b0 == 0xFE;
  out.Raw.assign(bytes);
  const size_t units = (bytes.size() - 2) / 2;
  const auto unit = [&](size_t i) -> uint16_t {
    const auto first = static_cast<uint8_t>(bytes[2 + 2 * i]);
    const auto second = static_cast<uint8_t>(bytes[3 + 2 * i]);
    return out.BigEndian ? static_cast<uint16_t>(first << 8 | second)
                         : static_cast<uint16_t>(second << 8 | first);
  };
  out.Text.reserve(units);
  out.UnitAt.reserve(units + 1);
  for (size_t i = 0; i < units;) {
    // One entry per byte of Text: "a", a surrogate pair and "b" give 0, 1, 3, and the final push
    // adds 4.
    out.UnitAt.push_back(static_cast<uint32_t>(i));
    const uint16_t u = unit(i);
    char32_t code = u;
    size_t width = 1;
    if (IsHighSurrogate(u) && i + 1 < units && IsLowSurrogate(unit(i + 1))) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      code = 0x10000 + ((char32_t{u} - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      width = 2;
    } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
      code = U'?';
    }
    out.Text.push_back(static_cast<char>(cp1250::FromUnicode(code)));
    i += width;
  }
  out.UnitAt.push_back(static_cast<uint32_t>(units));
  return out;
}

void AppendUtf16(std::string& out, std::string_view text, bool bigEndian) {
  // Every Windows-1250 character lies in the Basic Multilingual Plane: one unit each.
  for (char c : text)
    AppendUnit(out, static_cast<uint16_t>(cp1250::ToUnicode(static_cast<uint8_t>(c))), bigEndian);
}

}  // namespace ini
