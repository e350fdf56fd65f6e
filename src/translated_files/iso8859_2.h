// ISO-8859-2 (Latin-2), one of the charsets a PO header may name. Our own table, as for
// Windows-1250: Qt's ICU codecs are not used in this program.
#pragma once

#include <QString>

#include <cstdint>
#include <string_view>

namespace iso8859_2 {

// The Unicode code point of one ISO-8859-2 byte (every byte has one).
char16_t ToUnicode(uint8_t byte);

QString ToQString(std::string_view bytes);

}  // namespace iso8859_2
