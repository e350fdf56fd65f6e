/*
 * Checks how text of unknown encoding becomes Windows-1250, both as a stream and as a whole
 * buffer. TTextDecoder takes pieces through Feed, hands back what is already certain and gives the
 * held rest at Finish. A UTF-16 mark, or data that is well-formed UTF-8 to its end, leads to
 * conversion; other text is taken to be Windows-1250 already. Characters the code page lacks
 * become ? and are counted. The last test checks the UTF-8 rules that this choice rests on.
 */
#include "platform_core/text_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;  // "…"s keeps NUL bytes

// The whole text that `bytes` gives when fed in pieces of `piece` bytes (0: at once).
std::string Decode(const std::string& bytes, size_t piece, size_t& replaced) {
  TTextDecoder decoder;
  std::string text;
  // A step longer than the input gives a single Feed, as substr stops at the end of the text.
  const size_t step = piece == 0 ? bytes.size() + 1 : piece;
  for (size_t at = 0; at < bytes.size(); at += step)
    text += decoder.Feed(std::string_view(bytes).substr(at, step));
  text += decoder.Finish();
  replaced = decoder.Replaced();
  return text;
}

struct TCase {
  const char* Name;
  std::string Bytes;
  std::string Text;  // Windows-1250
  size_t Replaced;
};

TEST(TextDecoderTest, GivesWindows1250TextInPiecesOfAnySize) {
  // One bad sequence makes the whole text Windows-1250, so an earlier valid č then comes out as
  // its two bytes \xc4\x8d. An odd last byte in UTF-16 is dropped yet counted. Some literals are
  // split because a hex escape takes in the hex digits that follow it: \x8e and A would run
  // together.
  const TCase cases[] = {
      {"empty", "", "", 0},
      {"ASCII", "Sword\tx\r\n", "Sword\tx\r\n", 0},
      {"Windows-1250", "Sword\tMe\xe8\r\n\x8a\xed\xf8\r\n", "Sword\tMe\xe8\r\n\x8a\xed\xf8\r\n", 0},
      {"Windows-1250 in capitals that start like UTF-8",
       "\xda\x8e"
       "ASN\xdd",
       "\xda\x8e"
       "ASN\xdd",
       0},
      {"UTF-8", "Sword\tMeč\r\nŠtít\r\n", "Sword\tMe\xe8\r\n\x8a\x74\xed\x74\r\n", 0},
      {"UTF-8 with its mark", "\xef\xbb\xbfMeč", "Me\xe8", 0},
      {"mark and ASCII", "\xef\xbb\xbf/x\r\n", "/x\r\n", 0},
      {"mark, then Windows-1250", "\xef\xbb\xbfMe\xe8", "Me\xe8", 0},
      {"the euro sign is in the code page", "5 €", "5 \x80", 0},
      {"emoji and Chinese", "a😀b中č", "a?b?\xe8", 2},
      {"a question mark is no replacement", "Proč?", "Pro\xe8?", 0},
      {"UTF-8, later broken", "Meč\r\nMe\xe8", "Me\xc4\x8d\r\nMe\xe8", 0},
      {"UTF-8 cut off at the end", "Meč\xc4", "Me\xc4\x8d\xc4", 0},
      {"overlong form", "a\xc0\xaf", "a\xc0\xaf", 0},
      {"UTF-8 surrogate", "\xed\xa0\x80", "\xed\xa0\x80", 0},
      {"above U+10FFFF", "\xf4\x90\x80\x80", "\xf4\x90\x80\x80", 0},
      {"byte 26 ends well-formed data", "Meč\x1a\xff", "Me\xe8\x1a", 0},
      {"NUL bytes", "a\0č"s, "a\0\xe8"s, 0},
      {"UTF-16 LE", "\xff\xfeM\0e\0\x0d\x01\r\0\n\0"s, "Me\xe8\r\n", 0},
      {"UTF-16 BE", "\xfe\xff\0M\0e\x01\x0d"s, "Me\xe8", 0},
      {"UTF-16 pair",
       "\xff\xfe\x3d\xd8\x00\xde"
       "a\0"s,
       "?a", 1},
      {"UTF-16 lone high surrogate",
       "\xff\xfe\x3d\xd8"
       "a\0"s,
       "?a", 1},
      {"UTF-16 lone low surrogate",
       "\xff\xfe\x00\xde"
       "a\0"s,
       "?a", 1},
      {"UTF-16 high surrogate at the end",
       "\xff\xfe"
       "a\0\x3d\xd8"s,
       "a?", 1},
      {"UTF-16 odd byte count",
       "\xff\xfe"
       "a\0b"s,
       "a", 1},
      {"UTF-16 mark alone", "\xff\xfe", "", 0},
      {"one byte", "\xff", "\xff", 0},
      {"half a UTF-8 mark", "\xef\xbb", "\xef\xbb", 0},
  };
  for (const TCase& c : cases) {
    for (size_t piece : {0, 1, 2, 3, 7}) {
      SCOPED_TRACE(std::string(c.Name) + ", pieces of " + std::to_string(piece));
      size_t replaced = 0;
      EXPECT_EQ(Decode(c.Bytes, piece, replaced), c.Text);
      EXPECT_EQ(replaced, c.Replaced);
    }
    // The whole-file form gives the same text up to the end of the data.
    SCOPED_TRACE(std::string(c.Name) + ", whole file");
    std::string text = c.Bytes + std::string(8, '\0');
    // Goes in as the number of data bytes and comes back as the length of the decoded text, which
    // must still have 8 bytes of room behind it.
    size_t size = c.Bytes.size();
    EXPECT_EQ(unicode_text::DecodeWholeFile(text, size, 8), c.Replaced);
    ASSERT_GE(text.size(), size + 8);
    const std::string expected(c.Text);
    // The comparison stops at byte 26, so what the whole-file form leaves behind it does not
    // matter; without that byte the full text is compared.
    EXPECT_EQ(text.substr(0, std::min(size, text.find('\x1a'))),
              expected.substr(0, expected.find('\x1a')));
  }
}

TEST(TextDecoderTest, HandsAWindows1250FileOnAsItComes) {
  // Nothing is held back once the first letter has shown the file is not UTF-8.
  TTextDecoder decoder;
  const std::string first = "Sword\tMe\xe8\r\n";
  // Equal pointers show that Feed returned a view of the caller's bytes and not a copy, so the
  // input has to outlive the result.
  EXPECT_EQ(decoder.Feed(first).data(), first.data());
  const std::string second = "Shield\t\x8at\xedt\r\n";
  EXPECT_EQ(decoder.Feed(second).data(), second.data());
  EXPECT_EQ(decoder.Encoding(), TTextDecoder::TEncoding::Cp1250);
}

TEST(TextDecoderTest, HoldsBackWhatMayBeUtf8UntilTheEnd) {
  TTextDecoder decoder;
  EXPECT_EQ(decoder.Feed("ab\tMe\xc4"), "ab\tMe");  // the ASCII start is the same in either
  // The letter is complete now, but a later bad byte could still make the text Windows-1250, so it
  // stays held, and the line end behind it too.
  EXPECT_EQ(decoder.Feed("\x8d\r\n"), "");
  EXPECT_EQ(decoder.Encoding(), TTextDecoder::TEncoding::Undecided);
  EXPECT_EQ(decoder.Finish(), "\xe8\r\n");
  EXPECT_EQ(decoder.Encoding(), TTextDecoder::TEncoding::Utf8);
}

TEST(WellFormedUtf8Test, KnowsTheBoundsOfEachSequence) {
  // The range of the second byte depends on the first. \xe0\x9f\xbf would be U+07FF, which fits in
  // two bytes, so \xe0 needs at least \xa0 next.
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"\x7f", true},
      {"\xc2\x80", true},
      {"\xc1\xbf", false},  // overlong
      {"\xe0\xa0\x80", true},
      {"\xe0\x9f\xbf", false},  // overlong
      {"\xed\x9f\xbf", true},
      {"\xed\xa0\x80", false},  // surrogate
      {"\xef\xbf\xbf", true},
      {"\xf0\x90\x80\x80", true},
      {"\xf0\x8f\xbf\xbf", false},  // overlong
      {"\xf4\x8f\xbf\xbf", true},
      {"\xf4\x90\x80\x80", false},  // above U+10FFFF
      {"\xf5\x80\x80\x80", false},
      {"\x80", false},
      {"\xc2", false},
      {"a\xe2\x82", false},
  };
  for (const auto& [bytes, wellFormed] : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    EXPECT_EQ(unicode_text::IsWellFormedUtf8(bytes), wellFormed);
  }
  bool truncated = false;
  EXPECT_EQ(unicode_text::WellFormedUtf8Length("ab\xe2\x82", truncated), 2u);
  EXPECT_TRUE(truncated);
  // The byte \x41 cannot continue a sequence, so more input would not help. The call also has to
  // clear the flag that the one above left true.
  EXPECT_EQ(unicode_text::WellFormedUtf8Length("ab\xe2\x41", truncated), 2u);
  EXPECT_FALSE(truncated);
}

}  // namespace
