/*
 * Reads CSV and TSV texts, from fixtures or from bytes written to a temporary folder, and compares
 * the strings found with tables. ExpectStrings checks each string's line, id, plural number,
 * source, target and state; a delimited string has no plural, hence the -1. Options.Columns either
 * stays empty, so that the reader finds the columns itself, or names them. Texts that cannot be
 * read go through ReadErrorOf, which turns the exception into a message and a line.
 */
#include <gtest/gtest.h>

#include "read_helpers.h"

namespace {

using S = TStringState;

TEST(DelimitedReader, CsvWithMarkHeaderQuotingAndAnEmptyTarget) {
  const TTranslatedFile file = ReadPath(kFixtures + "/strings.csv");
  EXPECT_EQ(file.Format, TTranslatedFormat::Delimited);
  // Backslash escapes stay in the text as written, as k5 shows with its backslash and n; the flag
  // tells the user of the file about it.
  EXPECT_TRUE(file.EscapesAreBlanks);
  // The line is the one a record starts on: the quoted source of k3 holds a line break, so k3
  // stands at 5 and k4 follows at 7.
  ExpectStrings(
      file,
      {
          {2, "k1", -1, "Sword", "Meč", S::Translated},
          {3, "k2", -1, "Black Knight; the \"Fallen\"", "Černý rytíř; \"Padlý\"", S::Translated},
          {5, "k3", -1, "Cast\r\nFire bolt", "Sešli ohnivou střelu", S::Translated},
          {7, "k4", -1, "Shield", "", S::Untranslated},
          {8, "k5", -1, "Health Potion\\nof life", "Lektvar zdraví\\n života", S::Translated},
      });
}

TEST(DelimitedReader, TsvInWindows1250WithoutHeader) {
  ExpectStrings(ReadPath(kFixtures + "/plain.tsv"),
                {
                    {1, nullptr, -1, "Sword", "Meč", S::Translated},
                    {2, nullptr, -1, "Bow", "Luk", S::Translated},
                });
}

struct TColumnsCase {
  const char* Name;
  const char* Text;
  // The source column, then the target column, as numbers from 1 or as header names: "3,1" on the
  // row a,b,c gives the source c and the target a.
  const char* Columns;
  std::vector<TExpected> Strings;
};

TEST(DelimitedReader, SeparatorHeaderAndColumns) {
  const TColumnsCase cases[] = {
      {"TAB wins", "a;b\tc,d\n", "", {{1, nullptr, -1, "a;b", "c,d", S::Translated}}},
      {"';' before ','", "a,b;c,d\n", "", {{1, nullptr, -1, "a,b", "c,d", S::Translated}}},
      {"a quoted ';' is no separator",
       "\"a;b\",c\n",
       "",
       {{1, nullptr, -1, "a;b", "c", S::Translated}}},
      {"header names, any order, case ignored",
       "CS,Notes,EN\nMeč,x,Sword\n",
       "",
       {{2, nullptr, -1, "Sword", "Meč", S::Translated}}},
      {"id column",
       "key\tenglish\tczech\nk\tSword\tMeč\n",
       "",
       {{2, "k", -1, "Sword", "Meč", S::Translated}}},
      {"a row that names nothing is data",
       "Sword,Meč\n",
       "",
       {{1, nullptr, -1, "Sword", "Meč", S::Translated}}},
      {"numbers",
       "a,b,c\nd,e,f\n",
       "3,1",
       {{1, nullptr, -1, "c", "a", S::Translated}, {2, nullptr, -1, "f", "d", S::Translated}}},
      {"numbers skip a named header",
       "id,source,target\nk,Sword,Meč\n",
       "3,2",
       {{2, "k", -1, "Meč", "Sword", S::Translated}}},
      {"names",
       "Orig;Notes;Tran\nSword;x;Meč\n",
       " orig , TRAN ",
       {{2, nullptr, -1, "Sword", "Meč", S::Translated}}},
      {"rows of empty fields and short rows",
       "a,b\n,,\nc\n",
       "",
       {{1, nullptr, -1, "a", "b", S::Translated}, {3, nullptr, -1, "c", "", S::Untranslated}}},
      {"a lone CR ends a line",
       "a,b\rc,\"d\re\"\rf,g",
       "",
       {{1, nullptr, -1, "a", "b", S::Translated},
        {2, nullptr, -1, "c", "d\re", S::Translated},
        {4, nullptr, -1, "f", "g", S::Translated}}},
      {"a U+FEFF that starts a field is text, not a mark",
       "a,\xEF\xBB\xBF"
       "b\n",
       "",
       {{1, nullptr, -1, "a",
         "\xEF\xBB\xBF"
         "b",
         S::Translated}}},
      {"text after a closing quote is kept",
       "\"a\"b,\"\"\"c\"\"\"\n",
       "",
       {{1, nullptr, -1, "ab", "\"c\"", S::Translated}}},
  };
  TTempFolder folder;
  for (const TColumnsCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTranslatedReadOptions options;
    options.Columns = QString::fromUtf8(c.Columns);
    ExpectStrings(ReadBytes(folder, "t.csv", c.Text, options), c.Strings);
  }
}

TEST(DelimitedReader, Utf16WithItsMark) {
  TTempFolder folder;
  std::string bytes = "\xFF\xFE";
  for (const char16_t c : std::u16string(u"Zdroj\tPřeklad\r\nSword\tMeč\r\n")) {
    // Low byte first, as the mark FF FE announces: ř, U+0159, is written as 59 01.
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  ExpectStrings(ReadBytes(folder, "u.txt", bytes),
                {{2, nullptr, -1, "Sword", "Meč", S::Translated}});
}

TEST(DelimitedReader, Errors) {
  struct TCase {
    const char* Name;
    const char* Text;
    const char* Columns;
    int Line;
    const char* Says;
  };
  const TCase cases[] = {
      {"quote never closed", "a,b\nc,\"d\ne,f\n", "", 2, "neuzavřou"},
      {"no target column", "one\ntwo\n", "", 0, "sloupec 2"},
      {"no such column number", "a,b\n", "1,3", 0, "sloupec 3"},
      {"no such column name", "source,target\na,b\n", "source,Czech", 1, "„Czech“"},
      {"column 0", "a,b\n", "0,1", 0, "aspoň 1"},
      {"one column given", "a,b\n", "1", 0, "dva sloupce"},
  };
  TTempFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(folder / "bad.csv", c.Text);
    TTranslatedReadOptions options;
    options.Columns = QString::fromUtf8(c.Columns);
    const TReadError e = ReadErrorOf(folder / "bad.csv", options);
    EXPECT_EQ(e.Line, c.Line);
    EXPECT_EQ(e.Message.rfind(folder / "bad.csv", 0), 0u) << e.Message;
    EXPECT_NE(e.Message.find(c.Says), std::string::npos) << e.Message;
  }
}

}  // namespace
