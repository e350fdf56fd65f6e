/*
 * Reads PO texts and compares their strings, states and errors with tables. A string's line is
 * that of its msgstr, not of its msgid, and each plural form is a string of its own with its
 * number. The header's charset decides how the bytes are decoded, so several cases put a header in
 * front of the entries. Two tests use texts larger than the reader's piece of 1 MiB, and the last
 * one gives broken entries to ExpectParseErrors.
 */
#include <gtest/gtest.h>

#include "read_helpers.h"

namespace {

using S = TStringState;

TEST(PoReader, ReadsEntriesPluralsEscapesAndSkipsHeaderAndObsolete) {
  const TTranslatedFile file = ReadPath(kFixtures + "/game.po");
  EXPECT_EQ(file.Format, TTranslatedFormat::Po);
  // The reader has already turned the escapes into the characters they stand for, so none are left
  // in the strings.
  EXPECT_FALSE(file.EscapesAreBlanks);
  // Plural form 0 is paired with the singular msgid and the later forms with msgid_plural, so one
  // entry gives the three strings at 26, 27 and 28.
  ExpectStrings(
      file, {
                {15, "Items,Sword", -1, "Sword", "Meč", S::Translated},
                {20, nullptr, -1, "Attack with the sword", "Zaútoč mečem", S::Translated},
                {26, nullptr, 0, "%d Health Potion", "%d lektvar zdraví", S::Translated},
                {27, nullptr, 1, "%d Health Potions", "%d lektvary zdraví", S::Translated},
                {28, nullptr, 2, "%d Health Potions", "%d lektvarů zdraví", S::Translated},
                {32, nullptr, -1, "Black Knight", "Černý rytíř", S::Fuzzy},
                {35, nullptr, -1, "Line\tone\nand \"two\" \\ AB", "Řádek\tjedna\na \"dva\" \\ AB",
                 S::Translated},
                {38, nullptr, -1, "Fire bolt", "", S::Untranslated},
                // The fuzzy flag above the obsolete entry is not this entry's.
                {44, nullptr, -1, "Bow", "Luk", S::Translated},
            });
}

TEST(PoReader, ReadsTheCharsetTheHeaderNames) {
  struct TCase {
    const char* File;
    int Line;
    const char* Target;
  };
  for (const TCase& c :
       {TCase{"latin2.po", 6, "Rytíř Šš Žž"}, TCase{"cp1250.po", 6, "Rytíř Šš Žž Ťť"},
        TCase{"no_header.po", 2, "Rytíř"}}) {
    SCOPED_TRACE(c.File);
    ExpectStrings(ReadPath(kFixtures + "/" + c.File),
                  {{c.Line, nullptr, -1, "Knight", c.Target, S::Translated}});
  }
}

TEST(PoReader, ReadsCrLfLinesAMarkAndUtf16) {
  TTempFolder folder;
  const std::string text = "msgctxt \"k\"\r\nmsgid \"Sword\"\r\nmsgstr \"Me\xC4\x8D\"\r\n";
  ExpectStrings(ReadBytes(folder, "crlf.po", "\xEF\xBB\xBF" + text),
                {{3, "k", -1, "Sword", "Meč", S::Translated}});
  std::string utf16 = "\xFF\xFE";
  for (const char16_t c : QString::fromUtf8(text.data()).toStdU16String()) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  ExpectStrings(ReadBytes(folder, "utf16.po", utf16),
                {{3, "k", -1, "Sword", "Meč", S::Translated}});
}

TEST(PoReader, HeadersAndStates) {
  struct TCase {
    const char* Name;
    std::string Text;
    std::vector<TExpected> Strings;
  };
  // The header is left open after "charset=", so that each case adds its charset and the closing
  // quote itself.
  const std::string charset = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=";
  // KOI8-R in a first entry is an error, as the last test shows; in a later entry with an empty
  // msgid it is passed over and gives no string. A context makes an empty msgid an ordinary
  // string. An empty msgstr outweighs the fuzzy flag, and the flag is found among others, as after
  // c-format.
  const TCase cases[] = {
      {"an empty msgid with a context is a string",
       "msgctxt \"menu\"\nmsgid \"\"\nmsgstr \"x\"\n",
       {{3, "menu", -1, "", "x", S::Translated}}},
      {"only the first entry is the header",
       "msgid \"a\"\nmsgstr \"\xC4\x8D\"\n\n" + charset + "KOI8-R\\n\"\n",
       {{2, nullptr, -1, "a", "č", S::Translated}}},
      {"the template's CHARSET is UTF-8",
       charset + "CHARSET\\n\"\n\nmsgid \"a\"\nmsgstr \"\xC4\x8D\"\n",
       {{5, nullptr, -1, "a", "č", S::Translated}}},
      {"an empty fuzzy msgstr is untranslated",
       "#, fuzzy\nmsgid \"a\"\nmsgstr \"\"\n",
       {{3, nullptr, -1, "a", "", S::Untranslated}}},
      {"a fuzzy plural",
       "#, c-format, fuzzy\nmsgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"b\"\n",
       {{4, nullptr, 0, "a", "b", S::Fuzzy}}},
  };
  TTempFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectStrings(ReadBytes(folder, "t.po", c.Text), c.Strings);
  }
}

// The file is read in pieces of 1 MiB: lines, CRLFs and strings cross their edges.
TEST(PoReader, AFileOfManyPieces) {
  TTempFolder folder;
  std::string po;
  std::vector<std::string> sources;
  // More than 3 MiB, so the text crosses at least three edges between pieces.
  for (int i = 0; po.size() < (size_t{3} << 20) + 1000; ++i) {
    std::string& source = sources.emplace_back(std::to_string(i));
    // Lengths from 0 to 996 move the entries against the edges, so these fall at different places
    // within an entry.
    source.append(static_cast<size_t>(i % 997), 'x');
    po.append("msgid \"").append(source).append("\"\r\nmsgstr \"t\"\r\n\r\n");
  }
  // The 4 bytes are the two CRLFs after the last msgstr; the text now ends with its closing quote.
  po.resize(po.size() - 4);  // the last line without its line end
  const TTranslatedFile file = ReadBytes(folder, "many.po", po);
  // The loop below indexes file.Strings by the number of sources, so a wrong count has to end the
  // test here.
  ASSERT_EQ(file.Strings.size(), sources.size());
  for (size_t i = 0; i < sources.size(); ++i) {
    ASSERT_EQ(file.Strings[i].Source.toStdString(), sources[i]) << i;
    ASSERT_EQ(file.Strings[i].Target, QStringLiteral("t")) << i;
    // An entry takes three lines, with its msgstr on the second: entry 0 stands at 2, entry 1 at
    // 5.
    ASSERT_EQ(file.Strings[i].Line, static_cast<int>(3 * i + 2)) << i;
  }
}

TEST(PoReader, ASingleTenMegabyteString) {
  TTempFolder folder;
  // 10,485,760 bytes, so one string spans many pieces. The target gets a "b" at its end, which
  // would be missing if the tail were lost.
  const std::string big(10 << 20, 'a');
  const TTranslatedFile file =
      ReadBytes(folder, "big.po", "msgid \"" + big + "\"\nmsgstr \"" + big + "b\"\n");
  ASSERT_EQ(file.Strings.size(), 1u);
  EXPECT_EQ(file.Strings[0].Source.size(), big.size());
  EXPECT_EQ(file.Strings[0].Target.size(), big.size() + 1);
  EXPECT_EQ(file.Strings[0].Target.back(), u'b');
}

TEST(PoReader, ErrorsNameTheFileAndTheLine) {
  const std::string header = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=";
  // A missing msgstr is reported at the msgid when the file ends, but at the next msgid when one
  // follows. In "abc\" the escaped quote does not close the string. Escapes stand for bytes of the
  // charset: \303 alone is the first half of a UTF-8 character and is refused, and \x141 does not
  // fit in a byte.
  const std::vector<TBadFile> cases = {
      {"quote never closed", "msgid \"abc\nmsgstr \"\"\n", 1, "uzavírací uvozovky"},
      {"quote never closed at the end", "msgid \"a\"\nmsgstr \"abc\\\"", 2, "uzavírací uvozovky"},
      {"unknown escape", "msgid \"a\\qb\"\nmsgstr \"\"\n", 1, "\\q"},
      {"hex escape above a byte", "msgid \"\\x141\"\nmsgstr \"\"\n", 1, "\\x"},
      {"msgstr first", "msgstr \"x\"\n", 1, "msgstr bez msgid"},
      {"unknown keyword", "msgid \"a\"\nmsgtxt \"b\"\n", 2, "neznámé klíčové slovo „msgtxt“"},
      {"keyword without string", "msgid\nmsgstr \"\"\n", 1, "chybí řetězec"},
      {"no msgstr at the end", "msgid \"a\"\n\n", 1, "nemá msgstr"},
      {"no msgstr before the next", "msgid \"a\"\nmsgid \"b\"\nmsgstr \"\"\n", 2, "nemá msgstr"},
      {"plural forms out of order", "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[1] \"x\"\n", 3,
       "po sobě"},
      {"plural form without msgid_plural", "msgid \"a\"\nmsgstr[0] \"x\"\n", 2, "bez msgid_plural"},
      {"msgstr for a plural entry", "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr \"x\"\n", 3,
       "msgstr[0]"},
      {"two msgstr", "msgid \"a\"\nmsgstr \"x\"\nmsgstr \"y\"\n", 3, "druhý msgstr"},
      {"text after the string", "msgid \"a\" b\nmsgstr \"\"\n", 1, "další text"},
      {"string without keyword", "\"a\"\n", 1, "bez klíčového slova"},
      {"another charset", header + "KOI8-R\\n\"\n", 2, "„KOI8-R“"},
      {"not UTF-8", "msgid \"a\"\nmsgstr \"\xC3\x28\"\n", 2, "UTF-8"},
      {"escape that is not UTF-8", "msgid \"a\"\nmsgstr \"\\303\"\n", 2, "UTF-8"},
      {"8-bit text in ASCII", header + "ASCII\\n\"\n\nmsgid \"a\"\nmsgstr \"\xE8\"\n", 5, "ASCII"},
      {"a mark and another charset", "\xEF\xBB\xBF" + header + "ISO-8859-2\\n\"\n", 2, "značkou"},
      {"XLIFF named .po", "<?xml version=\"1.0\"?>\n<xliff/>\n", 1, "neočekávaný text"},
  };
  ExpectParseErrors("bad.po", cases);
}

}  // namespace
