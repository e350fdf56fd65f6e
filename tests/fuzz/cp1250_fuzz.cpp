// Windows-1250 round trips: bytes to UTF-8 and to QString and back are unchanged, and valid
// UTF-8 decodes to the same bytes through our decoder and through Qt's.
#include <QList>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform/qt_cp1250.h"
#include "platform_core/cp1250.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // As Windows-1250 text: every byte survives, one character per byte.
  const std::string utf8 = cp1250::ToUtf8(bytes);
  FUZZ_CHECK(cp1250::FromUtf8(utf8) == bytes);
  const QString text = Cp1250ToQString(bytes);
  FUZZ_CHECK(text.size() == static_cast<qsizetype>(size));
  FUZZ_CHECK(text.toStdString() == utf8);
  FUZZ_CHECK(QStringToCp1250(text) == bytes);
  FUZZ_CHECK(cp1250::ToLower(cp1250::ToLower(bytes)) == cp1250::ToLower(bytes));

  // As UTF-8 from elsewhere: always some Windows-1250 text, stable once converted.
  const std::string back = cp1250::FromUtf8(bytes);
  FUZZ_CHECK(cp1250::FromUtf8(cp1250::ToUtf8(back)) == back);
  const QString decoded = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(size));
  if (decoded.toStdString() == bytes) {
    // Valid UTF-8: one byte per code point, the same as Qt's decoder gives.
    FUZZ_CHECK(QStringToCp1250(decoded) == back);
    FUZZ_CHECK(back.size() == static_cast<size_t>(decoded.toUcs4().size()));
  }
  return 0;
}
