/*
 * Checks the Windows-1250 conversions twice over: tables of literal cases fix single results, and
 * loops over all 256 byte values check properties such as round trips and counts. The case and
 * folding tests lean on each other, since folding is compared with ToLower() for both the byte and
 * its base letter.
 */
#include "platform_core/cp1250.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace std::string_literals;

TEST(Cp1250Test, MapsTheUpperHalfToUnicode) {
  // Among them are 0x81 and 0x98, which have no printable character and map to the code point of
  // the same number, so no byte is left without one.
  const std::pair<uint8_t, char32_t> cases[] = {
      {0x41, U'A'}, {0x80, U'€'},      {0x8A, U'Š'},      {0x8E, U'Ž'},  {0x9A, U'š'}, {0xA3, U'Ł'},
      {0xA5, U'Ą'}, {0xB9, U'ą'},      {0xBC, U'Ľ'},      {0xBE, U'ľ'},  {0xC8, U'Č'}, {0xD7, U'×'},
      {0xD8, U'Ř'}, {0xDF, U'ß'},      {0xE8, U'č'},      {0xEC, U'ě'},  {0xF8, U'ř'}, {0xF9, U'ů'},
      {0xFF, U'˙'}, {0x81, U'\u0081'}, {0x98, U'\u0098'}, {0x00, U'\0'},
  };
  for (const auto& [byte, code] : cases) {
    SCOPED_TRACE(static_cast<int>(byte));
    EXPECT_EQ(cp1250::ToUnicode(byte), code);
  }
}

TEST(Cp1250Test, EveryByteSurvivesARoundTrip) {
  std::set<char32_t> codes;
  // Counts in an int, because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    codes.insert(cp1250::ToUnicode(byte));
    EXPECT_EQ(cp1250::FromUnicode(cp1250::ToUnicode(byte)), byte) << b;
  }
  EXPECT_EQ(codes.size(), 256u);  // no two bytes share a character
  std::string all;
  // Includes the NUL as its first byte, so the conversions must go by length and not stop at a
  // terminator.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(cp1250::FromUtf8(cp1250::ToUtf8(all)), all);
}

TEST(Cp1250Test, ConvertsUtf8) {
  EXPECT_EQ(cp1250::ToUtf8("P\xF8\x65klad \x8A\xE8"), "Překlad Šč");
  // What is well formed but missing from the code page costs one '?' per character. So do an
  // overlong form and an encoded surrogate, whatever their length: E0 80 AF gives one. F8 cannot
  // start a sequence, so it and the four bytes after it give one each, five in all. Pairs of
  // std::string keep the NUL in the last row.
  const std::pair<std::string, std::string> cases[] = {
      {"Překlad", "P\xF8\x65klad"},
      {"Žluťoučký kůň", "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2"},
      {"€ – “x”", "\x80 \x96 \x93x\x94"},
      {"日本", "??"},         // characters the code page lacks
      {"😀", "?"},             // four-byte sequence
      {"a\xC3", "a?"},        // cut sequence
      {"\xC3(", "?("},        // broken sequence: reading goes on at the '('
      {"\x80x", "?x"},        // lone continuation byte
      {"\xC1\x81", "?"},      // overlong 'A'
      {"\xC0\x80x", "?x"},    // overlong NUL
      {"\xE0\x80\xAF", "?"},  // overlong '/'
      {"\xED\xA0\x80", "?"},  // a surrogate
      {"\xF8\x88\x80\x80\x80", "?????"},
      {"a\0b"s, "a\0b"s},
  };
  for (const auto& [utf8, bytes] : cases) {
    SCOPED_TRACE(utf8);
    EXPECT_EQ(cp1250::FromUtf8(utf8), bytes);
  }
}

TEST(Cp1250Test, LowerCasesEveryCapitalThatHasASmallLetter) {
  const std::pair<std::string, std::string> cases[] = {
      {"ABCXYZ abc 019@[`{", "abcxyz abc 019@[`{"},
      {"\xC8\x8A\xA3\x8E", "\xE8\x9A\xB3\x9E"},  // Č Š Ł Ž
      {"\x8C\x8D\x8F\xA5\xAA\xAF\xBC", "\x9C\x9D\x9F\xB9\xBA\xBF\xBE"},
      {"\xC0\xC1\xCF\xD0\xD8\xD9\xDE", "\xE0\xE1\xEF\xF0\xF8\xF9\xFE"},
      {"\xDF\xD7\xF7\xFF\xB5", "\xDF\xD7\xF7\xFF\xB5"},  // ß × ÷ ˙ µ stay
      {"\xE8\x9A", "\xE8\x9A"},                          // small letters stay
  };
  for (const auto& [text, lower] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(cp1250::ToLower(text), lower);
  }
  int changed = 0;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    const uint8_t lower = cp1250::ToLower(byte);
    // Lowering twice equals lowering once, so no result is itself a capital.
    EXPECT_EQ(cp1250::ToLower(lower), lower) << b;
    if (lower != byte) ++changed;
  }
  // C0 to DE are 31 values, 30 without ×; with the 26 ASCII letters and the ten others that makes
  // 66. The total catches a stray mapping that the table above does not list.
  EXPECT_EQ(changed, 26 + 30 + 10);  // A-Z, C0-DE without D7, the ten capitals below C0
}

TEST(Cp1250Test, FoldsTheEightyTypedLetters) {
  // Zero means that the byte does not fold. That holds for signs such as × and ÷, for ß, and for
  // plain ASCII letters, which are their own base already.
  const std::pair<uint8_t, char> cases[] = {
      {0xC8, 'C'}, {0xE8, 'c'}, {0xF8, 'r'}, {0xD8, 'R'}, {0xA5, 'A'}, {0xB9, 'a'},
      {0xA3, 'L'}, {0xB3, 'l'}, {0xBC, 'L'}, {0xBE, 'l'}, {0x8A, 'S'}, {0x9F, 'z'},
      {0xDD, 'Y'}, {0xFD, 'y'}, {0xDE, 'T'}, {0xFE, 't'}, {0xD9, 'U'}, {0xF9, 'u'},
      {0xD7, 0},   {0xDF, 0},   {0xF7, 0},   {0xFF, 0},   {'a', 0},    {0xB5, 0},
  };
  for (const auto& [byte, base] : cases) {
    SCOPED_TRACE(static_cast<int>(byte));
    EXPECT_EQ(cp1250::TypedFold(byte), static_cast<uint8_t>(base));
  }
  int folded = 0;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    const uint8_t base = cp1250::TypedFold(byte);
    // Bytes that do not fold have no base letter to compare.
    if (!base) continue;
    ++folded;
    // A capital and its small letter fold alike, each to a letter of its own case.
    EXPECT_EQ(cp1250::TypedFold(cp1250::ToLower(byte)), cp1250::ToLower(base)) << b;
    // Case is kept: Č (C8) folds to 'C' and č (E8) to 'c', so a byte is unchanged by ToLower()
    // exactly when its base is.
    EXPECT_EQ(cp1250::ToLower(byte) == byte, cp1250::ToLower(base) == base) << b;
  }
  // Agrees with the test above: 30 + 10 capitals outside ASCII and as many small letters.
  EXPECT_EQ(folded, 80);
}

}  // namespace
