// Windows-1250 text: the one code page of the glossary, the settings file and the clipboard.
// Our own table; bytes that the code page leaves undefined map to the C1 controls of the same
// value, so every byte survives a round trip through Unicode.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cp1250 {

// The Unicode code point of one Windows-1250 byte.
char32_t ToUnicode(uint8_t byte);

// The Windows-1250 byte of a code point, or '?' when the code page lacks it.
uint8_t FromUnicode(char32_t code);

// Windows-1250 bytes to UTF-8.
std::string ToUtf8(std::string_view text);

// UTF-8 to Windows-1250; a character the code page lacks, or a malformed sequence, gives '?'.
std::string FromUtf8(std::string_view utf8);

// Appends the UTF-8 form of the code point `c`.
void AppendUtf8(std::string& out, char32_t c);

// The small letter of a capital under the code page ('Č' to 'č'); other bytes unchanged.
uint8_t ToLower(uint8_t byte);
std::string ToLower(std::string_view text);
// ToLower of every byte, for loops that look bytes up themselves.
const std::array<uint8_t, 256>& LowerTable();

// The base letter that a typed accented letter is replaced by in the search box ('Č' to 'C',
// 'ř' to 'r'); 0 for the bytes that are not replaced.
uint8_t TypedFold(uint8_t byte);

}  // namespace cp1250
