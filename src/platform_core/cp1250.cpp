/*
 * Converts text between Windows-1250 and UTF-8 one character at a time, and maps single bytes to
 * their small or base letters. Decoding looks upper-half bytes up in one constant table, and
 * encoding uses a reverse of that same table, so the two directions cannot drift apart. The case
 * and fold maps share one object that is built at first use and only read afterwards.
 */
#include "platform_core/cp1250.h"

#include <array>

namespace cp1250 {
namespace {

// Code points of bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

// Capitals of the upper half and their small letters.
constexpr std::array<std::array<uint8_t, 2>, 10> kUpperPairs = {{
    {0x8A, 0x9A},
    {0x8C, 0x9C},
    {0x8D, 0x9D},
    {0x8E, 0x9E},
    {0x8F, 0x9F},
    {0xA3, 0xB3},
    {0xA5, 0xB9},
    {0xAA, 0xBA},
    {0xAF, 0xBF},
    {0xBC, 0xBE},
}};

// The 80 typed characters that are replaced by their base letter, row by row.
struct FoldRow {
  char Base;
  // Ends at the NUL of the literal, which is how the table builder finds the end of a row.
  const char* Codes;
};
constexpr FoldRow kFoldRows[] = {
    {'A', "\xA5\xC1\xC2\xC3\xC4"},
    {'C', "\xC6\xC7\xC8"},
    {'D', "\xCF\xD0"},
    {'E', "\xC9\xCA\xCB\xCC"},
    {'I', "\xCD\xCE"},
    {'L', "\xA3\xBC\xC5"},
    {'N', "\xD1\xD2"},
    {'O', "\xD3\xD4\xD5\xD6"},
    {'R', "\xC0\xD8"},
    {'S', "\x8A\x8C\xAA"},
    {'T', "\x8D\xDE"},
    {'U', "\xD9\xDA\xDB\xDC"},
    {'Y', "\xDD"},
    {'Z', "\x8E\x8F\xAF"},
    {'a', "\xB9\xE1\xE2\xE3\xE4"},
    {'c', "\xE6\xE7\xE8"},
    {'d', "\xEF\xF0"},
    {'e', "\xE9\xEA\xEB\xEC"},
    {'i', "\xED\xEE"},
    {'l', "\xB3\xBE\xE5"},
    {'n', "\xF1\xF2"},
    {'o', "\xF3\xF4\xF5\xF6"},
    {'r', "\xE0\xF8"},
    {'s', "\x9A\x9C\xBA"},
    {'t', "\x9D\xFE"},
    {'u', "\xF9\xFA\xFB\xFC"},
    {'y', "\xFD"},
    {'z', "\x9E\x9F\xBF"},
};

// Lower has an entry for every byte, while a 0 in Fold means that the byte is not replaced.
struct Tables {
  std::array<uint8_t, 256> Lower{};
  std::array<uint8_t, 256> Fold{};
  Tables() {
    // Identity comes first, so that the steps below need to overwrite only the capitals.
    for (int b = 0; b < 256; ++b) Lower[b] = static_cast<uint8_t>(b);
    for (int b = 'A'; b <= 'Z'; ++b) Lower[b] = static_cast<uint8_t>(b + 0x20);
    // 0xD7 lies among the capitals but is the multiplication sign; shifted by 0x20 it would turn
    // into the division sign 0xF7.
    for (int b = 0xC0; b <= 0xDE; ++b)
      if (b != 0xD7) Lower[b] = static_cast<uint8_t>(b + 0x20);
    // These pairs do not all lie 0x20 apart (0x8A to 0x9A is 0x10), so they are listed instead of
    // computed.
    for (const auto& p : kUpperPairs) Lower[p[0]] = p[1];
    for (const FoldRow& row : kFoldRows)
      for (const char* c = row.Codes; *c; ++c)
        Fold[static_cast<uint8_t>(*c)] = static_cast<uint8_t>(row.Base);
  }
};

// A function-local static is initialised once, even when threads race to the first call, and the
// reference stays good for later callers.
const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

}  // namespace

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // For example U+010C: 0x10C >> 6 is 4, giving 0xC4, and the low six bits 0x0C give 0x8C.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char32_t ToUnicode(uint8_t byte) { return byte < 0x80 ? byte : kHigh[byte - 0x80]; }

uint8_t FromUnicode(char32_t code) {
  if (code < 0x80) return static_cast<uint8_t>(code);
  // Indexed by code point, 64 KiB, filled at the first call with a non-ASCII code. A 0 marks a
  // code point the page lacks; no real entry is 0, since the stored bytes start at 0x80.
  static const auto reverse = [] {
    std::array<uint8_t, 0x10000> r{};
    for (int i = 0; i < 128; ++i) r[kHigh[i]] = static_cast<uint8_t>(0x80 + i);
    return r;
  }();
  // Must come before the lookup, as the table ends at 0xFFFF.
  if (code >= 0x10000) return '?';
  const uint8_t b = reverse[code];
  return b ? b : '?';
}

std::string ToUtf8(std::string_view text) {
  std::string out;
  // Only a hint: an upper-half byte can take three bytes in UTF-8, and the string then grows.
  out.reserve(text.size() * 2);
  for (char ch : text) AppendUtf8(out, ToUnicode(static_cast<uint8_t>(ch)));
  return out;
}

std::string FromUtf8(std::string_view utf8) {
  std::string out;
  // Enough for any input: each turn of the loop consumes at least one byte and appends exactly
  // one.
  out.reserve(utf8.size());
  size_t i = 0;
  const size_t n = utf8.size();
  while (i < n) {
    const uint8_t b = static_cast<uint8_t>(utf8[i]);
    int extra = 0;
    char32_t code = 0;
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      extra = 1;
      code = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2;
      code = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3;
      code = b & 0x07;
    } else {
      // A stray continuation byte or a lead of 0xF8 and above is skipped alone.
      out += '?';
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < extra; ++k, ++j) {
      // `j` stays on the offending byte, so it is read again as a fresh start: 0xC4 0x41 gives
      // "?A".
      if (j >= n || (static_cast<uint8_t>(utf8[j]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      code = (code << 6) | (static_cast<uint8_t>(utf8[j]) & 0x3F);
    }
    // An overlong form is malformed too: it would smuggle ASCII, NUL included, past checks.
    constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
    // 0xC0 0x80 decodes to 0, below the 0x80 that two bytes must reach, so it gives one '?'
    // instead of a NUL.
    if (code < kShortest[extra]) ok = false;
    out += ok ? static_cast<char>(FromUnicode(code)) : '?';
    i = j;  // a broken sequence gives one '?'; reading goes on at the byte that broke it
  }
  return out;
}

uint8_t ToLower(uint8_t byte) { return GetTables().Lower[byte]; }

const std::array<uint8_t, 256>& LowerTable() { return GetTables().Lower; }

std::string ToLower(std::string_view text) {
  std::string out(text);
  const auto& lower = GetTables().Lower;
  // The cast to uint8_t matters: where char is signed, an upper-half byte is negative and would
  // index outside the table.
  for (char& ch : out) ch = static_cast<char>(lower[static_cast<uint8_t>(ch)]);
  return out;
}

uint8_t TypedFold(uint8_t byte) { return GetTables().Fold[byte]; }

}  // namespace cp1250
