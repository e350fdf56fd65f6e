#include "translated_files/iso8859_2.h"

#include <array>

#include "platform_core/cp1250.h"

namespace iso8859_2 {

namespace {

// Bytes 0xA0 to 0xBF; below them the code points equal the bytes, and from 0xC0 on the letters
// are those of Windows-1250, byte for byte.
constexpr std::array<char16_t, 32> kUpper = {
    0x00A0, 0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7,  // A0
    0x00A8, 0x0160, 0x015E, 0x0164, 0x0179, 0x00AD, 0x017D, 0x017B,  // A8
    0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B, 0x02C7,  // B0
    0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C,  // B8
};

}  // namespace

char16_t ToUnicode(uint8_t byte) {
  if (byte < 0xA0) return byte;
  if (byte < 0xC0) return kUpper[byte - 0xA0];
  return static_cast<char16_t>(cp1250::ToUnicode(byte));
}

QString ToQString(std::string_view bytes) {
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char c : bytes) *out++ = QChar(ToUnicode(static_cast<uint8_t>(c)));
  return text;
}

}  // namespace iso8859_2
