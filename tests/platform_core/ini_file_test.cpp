/*
 * Checks reading and editing of INI text through two interfaces: the TIniFile object, which keeps
 * its edits in memory until Flush, and the one-call profile functions, which work on the file at
 * each call. A typical test writes raw bytes to a path in a temporary folder, runs one interface
 * or both, and compares the value read or the whole file byte for byte. The edit table and a
 * randomised comparison hold the two interfaces to the same result. Later tests cover failed
 * writes, binary data and huge files.
 */
#include "platform_core/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <vector>

#include "platform_core/atomic_fault.h"
#include "support/temp_folder.h"
#include "support/throws.h"

namespace {

using namespace std::string_literals;

// The bytes of a UTF-16 text, in little or big endian; a mark only where the text has one.
std::string Utf16(std::u16string_view text, bool bigEndian = false) {
  std::string out;
  for (char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
  }
  return out;
}

class IniFileTest : public testing::Test {
 protected:
  // The value of `key` in `section` after writing `content` as the file; nullopt when absent.
  std::optional<std::string> Lookup(const std::string& content, const std::string& section,
                                    const std::string& key) {
    WriteBytes(Path, content);
    // The default marks an absent key. It must differ from the values in the tables, since a
    // stored empty string has to come back as "" and not as nullopt.
    const std::string missing = "\x01missing";
    // With 1 MiB the marker comes back whole; cut short, it would no longer compare equal and
    // would pass for a value.
    std::string v = GetPrivateProfileString(section, key, missing, 1 << 20, Path);
    if (v == missing) return std::nullopt;
    return v;
  }

  TTempFolder Dir;
  std::string Path = Dir / "t.ini";
};

TEST(IniTextToIntTest, ReadsTheIntegerForms) {
  struct Case {
    std::string Text;
    int32_t Expected;
  };
  constexpr int32_t d = 77;  // the default
  // The whole text must be a number, or the default comes back. Leading spaces are skipped, a
  // leading tab is not, and a sign may stand before decimal digits or a $, x or 0x prefix. Hex
  // digits fill a 32-bit pattern, so $FFFFFFFF is -1 and $80000000 is INT32_MIN, while the decimal
  // 2147483648 is out of range.
  const Case cases[] = {
      {"500", 500},       {" 12", 12},
      {"   -12", -12},    {"+7", 7},
      {"-3", -3},         {"-0", 0},
      {"0", 0},           {"007", 7},
      {"0x1F4", 500},     {"$ff", 255},
      {"$Ff", 255},       {"x10", 16},
      {"X10", 16},        {"0X10", 16},
      {"-$10", -16},      {"+x10", 16},
      {"$FFFFFFFF", -1},  {"$80000000", INT32_MIN},
      {"-$FFFFFFFF", 1},  {"$0000000001", 1},  // leading zeros are not significant
      {"$100000000", d},  {"2147483647", INT32_MAX},
      {"2147483648", d},  {"-2147483648", INT32_MIN},
      {"-2147483649", d}, {"99999999999999999999999", d},
      {"12 ", d},         {"\t12", d},
      {"1 2", d},         {"", d},
      {" ", d},           {"+", d},
      {"-", d},           {"+-1", d},
      {"abc", d},         {"0x", d},
      {"$", d},           {"$g", d},
      {"00x10", d},       {"0x-1", d},
      {"1e3", d},         {"12abc", d},
      {"true", d},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Text));
    EXPECT_EQ(IniTextToInt(c.Text, d), c.Expected);
  }
}

TEST_F(IniFileTest, ReadsBooleansAsIntegers) {
  struct Case {
    std::string Line;              // the key's line in [S], or "" for no key
    std::optional<bool> Expected;  // nullopt: the default
  };
  // The integer rule decides: a number other than 0 is true, while words such as true and yes are
  // no numbers and give the default.
  const Case cases[] = {
      {"b=1", true},      {"b=0", false},   {"b=2", true}, {"b=-1", true},    {"b=0x0", false},
      {"b=true", {}},     {"b=yes", {}},    {"b=", {}},    {"b=\"1\"", true}, {"b=1 ", true},
      {"b=\" 1\"", true}, {"b=\"1 \"", {}}, {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    WriteBytes(Path, "[S]\r\n" + c.Line + "\r\n");
    const TIniFile ini(Path);
    // Both defaults are tried so that a parsed value cannot pass for a default: b=0 must give
    // false even when def is true.
    for (bool def : {false, true}) EXPECT_EQ(ini.ReadBool("S", "b", def), c.Expected.value_or(def));
  }
}

TEST_F(IniFileTest, ReadsIntegersFromTheValueText) {
  struct Case {
    std::string Line;
    int32_t Expected;
  };
  // The value is trimmed, then loses one pair of quotes, and the rest goes to the integer rule. So
  // tabs around 0x1F4 do no harm here, although IniTextToInt refuses a leading tab.
  const Case cases[] = {
      {"n=12 ", 12},         // blanks around a value are not part of it
      {"n=\t0x1F4\t", 500},  //
      {"n=\"12 \"", -5},     // inside quotes the blank is part of it
      {"n=\" 12\"", 12},     // a leading blank is skipped by the Integer rule
      {"n='-3'", -3},       {"n=", -5}, {"x=1", -5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Line);
    WriteBytes(Path, "[S]\r\n" + c.Line + "\r\n");
    EXPECT_EQ(TIniFile(Path).ReadInteger("S", "n", -5), c.Expected);
  }
}

TEST_F(IniFileTest, FindsValuesAsTheWindowsFunctionsDo) {
  struct Case {
    const char* What;
    // Raw bytes. A UTF-8 mark is not stripped: in front of [S] it keeps the line from starting
    // with [ and so hides the section, while on a line of its own it changes nothing.
    std::string Content;
    std::string Section;
    std::string Key;
    std::optional<std::string> Expected;
  };
  // The search stops at the first section that matches: with b stored under a later [s], asking S
  // for b finds nothing. Names compare without regard to case, Windows-1250 letters included, so
  // \xC8 matches \xE8. UTF-16 text gives one ? for each character that Windows-1250 lacks, so a
  // surrogate pair, a lone surrogate and a Chinese character make three. Literals with NUL bytes
  // need the s suffix, as a plain one would end at the NUL.
  const Case cases[] = {
      {"CR LF", "[S]\r\nk=v\r\n", "S", "k", "v"},
      {"LF", "[S]\nk=v\nj=w\n", "S", "j", "w"},
      {"CR alone", "[S]\rk=v\rj=w", "S", "j", "w"},
      {"mixed ends", "[A]\r\na=1\n[S]\rk=v\r\n", "S", "k", "v"},
      {"no end on last line", "[S]\r\nk=v", "S", "k", "v"},
      {"section case", "[oPtIoNs]\r\nk=v\r\n", "Options", "k", "v"},
      {"key case", "[S]\r\nOrigSearch=1\r\n", "s", "ORIGSEARCH", "1"},
      {"Czech case", "[Sekce \xC8]\r\nKl\xCD\xC8=v\r\n", "sekce \xE8", "kl\xED\xE8", "v"},
      {"blanks around names", " \t[ S \t]\r\n \tk \t= v\r\n", "S", "k", "v"},
      {"blanks inside names", "[A B]\r\nk l=v\r\n", "a b", "K L", "v"},
      {"blanks around asked names", "[A]\r\nk=v\r\n", " A\t", "\tk ", "v"},
      {"rest of header ignored", "[S] junk ]x\r\nk=v\r\n", "S", "k", "v"},
      {"[ without ] opens no section", "[S x \r\nk=v\r\n", "S x", "k", {}},
      {"[ without ] stays in the section", "[S]\r\n[T\r\nk=v\r\n", "S", "k", "v"},
      {"[ without ] holding = is a key", "[S]\r\n [k = v\r\n", "S", "[k", "v"},
      {"comment", "[S]\r\n;k=v\r\n", "S", "k", {}},
      {"indented comment", "[S]\r\n  ;k=v\r\n", "S", "k", {}},
      {"hash is no comment", "[S]\r\n#k=v\r\n", "S", "#k", "v"},
      {"no end-of-line comment", "[S]\r\nk=v ;x\r\n", "S", "k", "v ;x"},
      {"first = splits", "[S]\r\nk=a=b\r\n", "S", "k", "a=b"},
      {"empty key name", "[S]\r\n=v\r\n", "S", "", "v"},
      {"line without =", "[S]\r\nk\r\nk=v\r\n", "S", "k", "v"},
      {"key before any section", "k=v\r\n[S]\r\n", "S", "k", {}},
      {"key before any section, no section", "k=v\r\n", "", "k", {}},
      {"first duplicate key", "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "1"},
      {"only first duplicate section", "[S]\r\na=1\r\n[T]\r\n[s]\r\nb=2\r\nk=3\r\n", "S", "b", {}},
      {"keys end at next section", "[S]\r\n[T]\r\nk=v\r\n", "S", "k", {}},
      {"blank lines", "\r\n\r\n[S]\r\n\r\n\r\nk=v\r\n\r\n", "S", "k", "v"},
      {"missing section", "[S]\r\nk=v\r\n", "T", "k", {}},
      {"missing key", "[S]\r\nk=v\r\n", "S", "j", {}},
      {"empty file", "", "S", "k", {}},
      {"UTF-8 mark is part of the line", "\xEF\xBB\xBF[S]\r\nk=v\r\n", "S", "k", {}},
      {"mark on a later line is nothing", "\xEF\xBB\xBF\r\n[S]\r\nk=v\r\n", "S", "k", "v"},
      {"double quotes", "[S]\r\nk=\"a b\"\r\n", "S", "k", "a b"},
      {"single quotes", "[S]\r\nk=' a '\r\n", "S", "k", " a "},
      {"quotes after trimming", "[S]\r\nk=  \"a\"  \r\n", "S", "k", "a"},
      {"empty quotes", "[S]\r\nk=\"\"\r\n", "S", "k", ""},
      {"lone quote", "[S]\r\nk=\"\r\n", "S", "k", "\""},
      {"mismatched quotes", "[S]\r\nk=\"a'\r\n", "S", "k", "\"a'"},
      {"open quote", "[S]\r\nk=\"a\r\n", "S", "k", "\"a"},
      {"only one pair", "[S]\r\nk='\"a\"'\r\n", "S", "k", "\"a\""},
      {"outer pair of inner quotes", "[S]\r\nk=\"a\"b\"\r\n", "S", "k", "a\"b"},
      {"NUL bytes kept", "[S]\r\nk=a\0b\r\nj=w\r\n"s, "S", "j", "w"},
      {"NUL in value", "[S]\r\nk=a\0b\r\n"s, "S", "k", "a\0b"s},
      {"UTF-16 little endian", Utf16(u"\uFEFF[Sekce \u010C]\r\nk=p\u0159es\r\n"), "sekce \xE8", "k",
       "p\xF8\x65s"},
      {"UTF-16 big endian", Utf16(u"\uFEFF[S]\nk= \u20AC \n", true), "S", "k", "\x80"},
      {"UTF-16 lacking characters", Utf16(u"\uFEFF[S]\rk=\U0001F600\xD800\u4E2D"), "S", "k", "???"},
      {"UTF-16 without its mark is bytes", Utf16(u"[S]\r\nk=v\r\n"), "S", "k", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(Lookup(c.Content, c.Section, c.Key), c.Expected);
  }
}

// The size includes room for a terminating NUL, as in the Windows function, so 5 leaves four
// characters, and 1 and 0 both leave none. Defaults are cut in the same way: size 4 turns
// "default" into "def".
TEST_F(IniFileTest, CutsResultsToTheBuffer) {
  const std::string long3000(3000, 'w');
  WriteBytes(Path, "[S]\r\nk=" + long3000 + "\r\n");
  EXPECT_EQ(TIniFile(Path).ReadString("S", "k", ""), std::string(2047, 'w'));
  EXPECT_EQ(GetPrivateProfileString("S", "k", "", 5, Path), "wwww");
  EXPECT_EQ(GetPrivateProfileString("S", "k", "", 1, Path), "");
  EXPECT_EQ(GetPrivateProfileString("S", "k", "", 0, Path), "");
  EXPECT_EQ(GetPrivateProfileString("S", "none", "default", 4, Path), "def");
  EXPECT_EQ(TIniFile(Path).ReadString("S", "none", long3000), std::string(2047, 'w'));
  // ReadInteger reads the value as ReadString does: digits past byte 2047 are cut off.
  WriteBytes(Path, "[S]\r\ncut=" + std::string(2047, '0') + "7\r\nkept=" + std::string(2046, '0') +
                       "7\r\n");
  // In cut the 7 is character 2048 and is lost, and the 2047 zeros left over read as 0, not as the
  // default. In kept it is character 2047 and still counts.
  EXPECT_EQ(TIniFile(Path).ReadInteger("S", "cut", -1), 0);
  EXPECT_EQ(TIniFile(Path).ReadInteger("S", "kept", -1), 7);
}

// Each case runs twice from the same start, once through a TIniFile with a single Flush and once
// through the one-call functions, and both must leave the bytes of After.
TEST_F(IniFileTest, EditsTheFileAndKeepsEverythingElse) {
  struct Op {
    // An erase uses Section alone; Key and Value are ignored.
    bool Erase;
    std::string Section, Key, Value;
  };
  struct Case {
    const char* What;
    std::optional<std::string> Before;  // nullopt: no file
    std::vector<Op> Ops;
    // Erasing can bring two line ends together. In "[A]\rx=1\r[B]\n\n", removing [B] with its LF
    // leaves the CR after x=1 next to the last LF. From then on the two count as one CR LF, so y=2
    // goes below both, and erasing A as well leaves no stray blank line.
    std::string After;
  };
  // A replaced line is rebuilt as trimmed key, = and new value, and keeps its own line end or the
  // lack of one. Added lines end in CR LF even among LF lines, and an unterminated last line gets
  // an end first. A new key goes below the section's last key, or below the header if it has none.
  // Erasing takes the header and the key lines, while comments, blank lines and other text stay.
  const Case cases[] = {
      {"creates the file", std::nullopt, {{false, "S", "k", "v"}}, "[S]\r\nk=v\r\n"},
      {"replaces in place, keeps the key's spelling",
       "[s]\r\n  KEY = old \r\nx=1\r\n",
       {{false, "S", "key", "new"}},
       "[s]\r\nKEY=new\r\nx=1\r\n"},
      {"keeps the line end of a replaced line",
       "[S]\nk=1\nj=2",
       {{false, "S", "k", "3"}, {false, "S", "j", "4"}},
       "[S]\nk=3\nj=4"},
      {"new key after the last key, comments stay below",
       "[A]\r\nx=1\r\n; end of A\r\n\r\n[B]\r\ny=2\r\n",
       {{false, "a", "z", "3"}},
       "[A]\r\nx=1\r\nz=3\r\n; end of A\r\n\r\n[B]\r\ny=2\r\n"},
      {"new key in a section without keys",
       "[A]\r\n; note\r\n[B]\r\n",
       {{false, "A", "k", "v"}},
       "[A]\r\nk=v\r\n; note\r\n[B]\r\n"},
      {"new key after an unterminated last line",
       "[A]\r\nx=1",
       {{false, "A", "y", "2"}},
       "[A]\r\nx=1\r\ny=2\r\n"},
      {"new section after an unterminated last line",
       "; c",
       {{false, "S", "k", "v"}},
       "; c\r\n[S]\r\nk=v\r\n"},
      {"new section, no blank line added",
       "[A]\nx=1\n",
       {{false, "S", "k", "v"}},
       "[A]\nx=1\n[S]\r\nk=v\r\n"},
      {"writes into the first of duplicate sections",
       "[S]\r\na=1\r\n[S]\r\nk=2\r\n",
       {{false, "S", "k", "3"}},
       "[S]\r\na=1\r\nk=3\r\n[S]\r\nk=2\r\n"},
      {"names with blanks as given, found again",
       "[ A ]\r\n k =1\r\n",
       {{false, " a ", " k ", "2"}, {false, " B ", " j ", "3"}, {false, "b", "j", "4"}},
       "[ A ]\r\nk=2\r\n[ B ]\r\nj=4\r\n"},
      {"value bytes as given",
       std::nullopt,
       {{false, "S", "k", " \"v\" \xE8"}},
       "[S]\r\nk= \"v\" \xE8\r\n"},
      {"erase keeps comments and other lines",
       "; top\r\n[A]\r\nx=1\r\n; inside\r\njunk\r\n\r\ny=2\r\n[B]\r\nz=3\r\n",
       {{true, "a", "", ""}},
       "; top\r\n; inside\r\njunk\r\n\r\n[B]\r\nz=3\r\n"},
      {"erase only the first duplicate",
       "[A]\r\nx=1\r\n[A]\r\ny=2\r\n",
       {{true, "A", "", ""}},
       "[A]\r\ny=2\r\n"},
      {"erase a missing section", "[A]\r\nx=1", {{true, "B", "", ""}}, "[A]\r\nx=1"},
      {"erase then write moves the section to the end",
       "[A]\r\nx=1\r\n[B]\r\ny=2\r\n",
       {{true, "A", "", ""}, {false, "A", "x", "5"}},
       "[B]\r\ny=2\r\n[A]\r\nx=5\r\n"},
      {"keys before the first section stay and are not touched",
       "k=1\r\n[S]\r\n",
       {{false, "S", "k", "2"}},
       "k=1\r\n[S]\r\nk=2\r\n"},
      {"a lone CR meets an LF where a section was erased",
       "[A]\rx=1\r[B]\n\n",
       {{true, "B", "", ""}, {false, "A", "y", "2"}},
       "[A]\rx=1\r\ny=2\r\n"},
      {"no blank line is left where two sections were erased",
       "[A]\rx=1\r[B]\nk=1\n\n[C]\r\nz=3\r\n",
       {{true, "B", "", ""}, {true, "A", "", ""}},
       "[C]\r\nz=3\r\n"},
      {"[ without ] is no header",
       "[A]\r\n[B\r\nx=1\r\n",
       {{false, "A", "y", "2"}, {false, "B", "z", "3"}},
       "[A]\r\n[B\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n"},
      {"erasing takes a [ key line and keeps a [ line",
       "[A]\r\n[B\r\n[c=1\r\nx=1\r\n",
       {{true, "A", "", ""}},
       "[B\r\n"},
      {"UTF-16 stays UTF-16 and keeps what Windows-1250 lacks",
       Utf16(u"\uFEFF; \u4E2D \xD800\U0001F600\r\n[Sekce]\r\nk=1\r\n"),
       {{false, "sekce", "k", "\xE8"}, {false, "Nov\xE1", "j", "\xF8"}},
       Utf16(u"\uFEFF; \u4E2D "
             u"\xD800\U0001F600\r\n[Sekce]\r\nk=\u010D\r\n[Nov\u00E1]\r\nj=\u0159\r\n")},
      {"UTF-16 big endian erased and added to",
       Utf16(u"\uFEFF[A]\nx=1\n;\u20AC\n[B]\r\ny=2", true),
       {{true, "A", "", ""}, {false, "B", "z", "3"}},
       Utf16(u"\uFEFF;\u20AC\n[B]\r\ny=2\r\nz=3\r\n", true)},
      {"UTF-16 mark alone",
       Utf16(u"\uFEFF"),
       {{false, "S", "k", "v"}},
       Utf16(u"\uFEFF[S]\r\nk=v\r\n")},
      {"odd bytes elsewhere survive",
       "\x00\xFF\r\r\n\n[A]\r\nx=1\r\n[S]\r\n"s,
       {{false, "S", "k", "v"}},
       "\x00\xFF\r\r\n\n[A]\r\nx=1\r\n[S]\r\nk=v\r\n"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    std::remove(Path.c_str());
    if (c.Before) WriteBytes(Path, *c.Before);
    {
      // The edits build up in one object, so a later one must work on the text as the earlier ones
      // left it.
      TIniFile ini(Path);
      for (const Op& op : c.Ops) {
        if (op.Erase)
          ini.EraseSection(op.Section);
        else
          ini.WriteString(op.Section, op.Key, op.Value);
      }
      ini.Flush();
    }
    EXPECT_EQ(ReadBytes(Path), c.After);

    // The one-call functions edit the same way.
    std::remove(Path.c_str());
    if (c.Before) WriteBytes(Path, *c.Before);
    for (const Op& op : c.Ops) {
      // Each call rewrites the file on its own; erasing a section that is not there still reports
      // true.
      EXPECT_TRUE(op.Erase ? ErasePrivateProfileSection(op.Section, Path)
                           : WritePrivateProfileString(op.Section, op.Key, op.Value, Path));
    }
    EXPECT_EQ(ReadBytes(Path), c.After);
  }
}

// The object edits its parsed text in place; reading the file afresh after each one-call edit
// must agree with it at every step, odd names and values included.
TEST_F(IniFileTest, EditsInPlaceAgreeWithReadingTheFileAfresh) {
  // The standard fixes the output of mt19937 for a given seed, so each run makes the same edits
  // and a failure can be repeated.
  std::mt19937 random(1);
  // Some names turn into other text once written. A new section "D\r\nk=1" becomes the lines [D
  // and k=1], which a fresh reading takes for no header but a key k with the value 1] in the
  // section above, if there is one. The object has to reach the same view.
  const std::vector<std::string> names = {"A",       "a", " A ", "B",       "k",
                                          "Options", "",  "x]y", "D\r\nk=1"};
  // Values can bring lines of their own: "v\r\nk=w" stores v and adds a key line k=w below it, and
  // the lone CR in "a\rb" ends a line too.
  const std::vector<std::string> values = {"1", "", "\"q\"", "v\r\nk=w", "[B]", "a\rb", "; c"};
  // The last piece has no line end and runs into what follows: b=3 and then [A] make one key line
  // with the value 3[A], not a header.
  const std::vector<std::string> pieces = {"[A]\r\n", "[b]\n",  "k=1\r\n", " K = 2\n", "; c\r\n",
                                           "\r\n",    "junk\r", "[C\r\n",  "[a]\r\n",  "b=3"};
  const auto pick = [&random](const std::vector<std::string>& from) {
    return from[random() % from.size()];
  };
  const std::string oracle = Dir / "oracle.ini";
  for (int round = 0; round < 30; ++round) {
    std::string before;
    for (int i = static_cast<int>(random() % 8); i > 0; --i) before += pick(pieces);
    WriteBytes(Path, before);
    WriteBytes(oracle, before);
    TIniFile ini(Path);
    for (int step = 0; step < 12; ++step) {
      const std::string section = pick(names);
      const std::string key = pick(names);
      const std::string value = pick(values);
      SCOPED_TRACE(testing::PrintToString(before) + " then " + testing::PrintToString(section) +
                   " " + testing::PrintToString(key) + " " + testing::PrintToString(value));
      if (random() % 4 == 0) {
        ini.EraseSection(section);
        ASSERT_TRUE(ErasePrivateProfileSection(section, oracle));
      } else {
        ini.WriteString(section, key, value);
        ASSERT_TRUE(WritePrivateProfileString(section, key, value, oracle));
      }
      // All 81 pairs of names are compared, not just the edited one, since a single edit can move
      // keys into another section. Byte 1, the default, occurs in no name, value or piece, so an
      // absent key cannot pass for an empty value.
      for (const std::string& s : names)
        for (const std::string& k : names)
          ASSERT_EQ(ini.ReadString(s, k, "\x01"),
                    GetPrivateProfileString(s, k, "\x01", kIniStringBuffer, oracle));
    }
    // One Flush of twelve pending edits must give the same bytes as twelve separate edits of the
    // file.
    ini.Flush();
    ASSERT_EQ(ReadBytes(Path), ReadBytes(oracle));
  }
}

TEST_F(IniFileTest, WritesIntegersAndBooleans) {
  TIniFile ini(Path);
  // INT32_MIN is spelled as a difference because the literal 2147483648 does not fit in an int.
  ini.WriteInteger("S", "a", -2147483647 - 1);
  ini.WriteInteger("S", "b", 500);
  ini.WriteBool("S", "c", true);
  ini.WriteBool("S", "d", false);
  ini.Flush();
  EXPECT_EQ(ReadBytes(Path), "[S]\r\na=-2147483648\r\nb=500\r\nc=1\r\nd=0\r\n");
}

TEST_F(IniFileTest, ReadsSeeTheObjectsOwnPendingWrites) {
  WriteBytes(Path, "[S]\r\nk=old\r\nj=1\r\n");
  TIniFile ini(Path);
  ini.WriteString("S", "k", "new");
  ini.WriteString("T", "n", " \"12\" ");
  EXPECT_EQ(ini.ReadString("S", "k", ""), "new");
  EXPECT_EQ(ini.ReadInteger("T", "n", 0), 12);  // read as the written file would read
  ini.EraseSection("S");
  EXPECT_EQ(ini.ReadString("S", "j", "gone"), "gone");
  EXPECT_EQ(ReadBytes(Path), "[S]\r\nk=old\r\nj=1\r\n");  // nothing written before Flush

  // Written as k0 to k299 and asked for as K0 to K299, so pending keys too must be found without
  // regard to case.
  for (int i = 0; i < 300; ++i)
    ini.WriteInteger("Many", std::string("k").append(std::to_string(i)), i);
  for (int i = 0; i < 300; ++i)
    EXPECT_EQ(ini.ReadInteger("Many", std::string("K").append(std::to_string(i)), -1), i);
}

TEST_F(IniFileTest, OnlyFlushWrites) {
  {
    // The object goes out of scope with an unflushed edit, which is lost; a caller has to call
    // Flush to keep changes.
    TIniFile ini(Path);
    ini.WriteString("S", "k", "v");
  }
  EXPECT_EQ(Dir.Names(), std::set<std::string>{});  // the destructor wrote nothing

  TIniFile ini(Path);
  ini.Flush();  // nothing pending: no file
  ini.EraseSection("S");
  ini.Flush();  // nothing changed: no file
  EXPECT_EQ(Dir.Names(), std::set<std::string>{});
}

// Flush reads the file again and replays the pending edits on it, so [Other] survives while k goes
// from 1 to 2.
TEST_F(IniFileTest, FlushAppliesThePendingChangesToTheFileAsItIsNow) {
  WriteBytes(Path, "[S]\r\nk=1\r\n");
  TIniFile ini(Path);
  // This read makes sure the object has loaded the old text; writing that copy back would lose
  // [Other].
  EXPECT_EQ(ini.ReadString("S", "k", ""), "1");
  ini.WriteString("S", "k", "2");
  WriteBytes(Path, "[Other]\r\no=x\r\n[S]\r\nk=1\r\n");  // another program wrote meanwhile
  ini.Flush();
  EXPECT_EQ(ReadBytes(Path), "[Other]\r\no=x\r\n[S]\r\nk=2\r\n");
  EXPECT_EQ(ini.ReadString("Other", "o", ""), "x");
}

TEST_F(IniFileTest, KeepsThePermissionsOfTheReplacedFile) {
  WriteBytes(Path, "[S]\r\n");
  // chmod sets the mode regardless of the umask. 0640 differs from the 0600 that mkstemp gives and
  // from 0644, a usual mode for new files, so a replacement that did not take over the mode would
  // show.
  ASSERT_EQ(chmod(Path.c_str(), 0640), 0);
  TIniFile ini(Path);
  ini.WriteString("S", "k", "v");
  ini.Flush();
  struct stat st {};
  ASSERT_EQ(stat(Path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(IniFileTest, AFailedFlushRaisesAndLeavesTheOldFile) {
  const std::string before = "; mine\r\n[S]\r\nk=1\r\n";
  // Without a temporary file the file is rewritten in place, so that must fail as well.
  const std::set<TAtomicStep> failing[] = {{TAtomicStep::CreateTemp, TAtomicStep::InPlace},
                                           {TAtomicStep::Write},
                                           {TAtomicStep::Sync},
                                           {TAtomicStep::Rename}};
  for (const std::set<TAtomicStep>& steps : failing) {
    SCOPED_TRACE(static_cast<int>(*steps.rbegin()));
    WriteBytes(Path, before);
    TIniFile ini(Path);
    // A failed Flush must keep both edits and their order. The later one then drops the section
    // with k=1 and adds it again with k=2; in the other order the section would be gone.
    ini.EraseSection("S");
    ini.WriteString("S", "k", "2");
    {
      // The faults last as long as this object, so the Flush after the block goes through.
      TFailAtomicSteps fail(steps);
      EXPECT_EQ(ThrowsMessage<EIniFileException>([&] { ini.Flush(); }),
                "Unable to write to " + Path);
      EXPECT_EQ(ReadBytes(Path), before);
      EXPECT_EQ(Dir.Names(), std::set<std::string>{"t.ini"});  // no temporary file left
      // The one-call function reports the failure as false where the object throws.
      EXPECT_FALSE(WritePrivateProfileString("S", "k", "3", Path));
      EXPECT_EQ(Dir.Names(), std::set<std::string>{"t.ini"});
    }
    // The changes are still pending: reads see them and the next Flush writes them.
    EXPECT_EQ(ini.ReadString("S", "k", ""), "2");
    ini.Flush();
    EXPECT_EQ(ReadBytes(Path), "; mine\r\n[S]\r\nk=2\r\n");
  }
}

TEST_F(IniFileTest, RealFailuresRaiseToo) {
  struct Case {
    const char* What;
    std::string Path;
  };
  // These failures come from the file system itself, not from injected steps. None of them rests
  // on permission bits, so they occur for root as well.
  ASSERT_EQ(mkdir((Dir / "folder.ini").c_str(), 0755), 0);
  WriteBytes(Dir / "file", "x");
  const Case cases[] = {
      {"a folder at the path", Dir / "folder.ini"},
      {"a missing folder", Dir / "missing/t.ini"},
      {"a file as a folder", Dir / "file/t.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    TIniFile ini(c.Path);
    // Reading from such a path raises nothing and gives the default; the error comes with Flush.
    EXPECT_EQ(ini.ReadString("S", "k", "def"), "def");
    ini.WriteString("S", "k", "v");
    EXPECT_EQ(ini.ReadString("S", "k", "def"), "v");
    EXPECT_EQ(ThrowsMessage<EIniFileException>([&] { ini.Flush(); }),
              "Unable to write to " + c.Path);
    EXPECT_FALSE(WritePrivateProfileString("S", "k", "v", c.Path));
  }
  EXPECT_EQ(Dir.Names(), (std::set<std::string>{"file", "folder.ini"}));
  EXPECT_TRUE(std::filesystem::is_empty(Dir / "folder.ini"));
  EXPECT_EQ(ReadBytes(Dir / "file"), "x");
}

TEST_F(IniFileTest, TheErrorNamesTheFullPath) {
  char oldCwd[4096];
  ASSERT_TRUE(getcwd(oldCwd, sizeof oldCwd));
  ASSERT_EQ(chdir(Dir.Path.c_str()), 0);
  // The expected text takes the folder from getcwd and not from Dir.Path, since the two are
  // spelled differently if a symbolic link is on the way.
  char cwd[4096];
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  TIniFile ini("missing/t.ini");
  ini.WriteString("S", "k", "v");
  EXPECT_EQ(ThrowsMessage<EIniFileException>([&] { ini.Flush(); }),
            "Unable to write to "s + cwd + "/missing/t.ini");
  // The working directory belongs to the whole process, so it is put back for the tests that
  // follow.
  ASSERT_EQ(chdir(oldCwd), 0);
}

// ---- Bad input: never a crash or a hang, defaults where nothing can be read ----

TEST_F(IniFileTest, BinaryFileReadsDefaultsAndKeepsItsBytes) {
  std::mt19937 random(7);
  std::string binary(1 << 20, '\0');
  for (char& c : binary) c = static_cast<char>(random());
  binary += "x";  // ends without a line end
  WriteBytes(Path, binary);
  TIniFile ini(Path);
  EXPECT_EQ(ini.ReadString("Options", "OrigSearch", "def"), "def");
  EXPECT_EQ(ini.ReadInteger("Restore", "Left", 9), 9);
  ini.WriteBool("Options", "OrigSearch", true);
  ini.Flush();
  // The data ends in x, so a CR LF has to come before the new header; the binary part returns
  // unchanged.
  EXPECT_EQ(ReadBytes(Path), binary + "\r\n[Options]\r\nOrigSearch=1\r\n");
}

TEST_F(IniFileTest, LongLinesAreReadAndKept) {
  const std::string mb(1 << 20, 'a');
  // Three lines of over 1 MiB: one without =, a key k, and an unclosed [ line. ReadString cuts k
  // to 2047 characters, but the edit has to write the lines back whole.
  const std::string before = "[S]\r\n" + mb + "\r\nk=" + mb + "\r\n[" + mb + "\r\nj=1\r\n";
  WriteBytes(Path, before);
  TIniFile ini(Path);
  EXPECT_EQ(ini.ReadString("S", "k", ""), std::string(2047, 'a'));
  EXPECT_EQ(ini.ReadString("S", "j", ""), "1");  // a "[" line without "]" opens no section
  ini.WriteString("S", "n", "v");
  ini.Flush();
  EXPECT_EQ(ReadBytes(Path), before + "n=v\r\n");
}

TEST_F(IniFileTest, FiftyMegabytesAreParsedOncePerObject) {
  std::string big = "[Big]\r\n";
  big.reserve(52u << 20);
  const std::string value(1000, 'v');
  // A line takes about 1011 bytes, which makes some 51,800 keys, so the highest one asked for
  // below, key38000, exists.
  for (int i = 0; big.size() < (50u << 20); ++i)
    big += "key" + std::to_string(i) + "=" + value + "\r\n";
  big += "[Options]\r\nk=7\r\n";
  WriteBytes(Path, big);
  TIniFile ini(Path);
  // Forty reads share one object. No time is measured; parsing the text anew for each read would
  // show as a very slow run.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(ini.ReadInteger("Options", "k", 0), 7);
    EXPECT_EQ(ini.ReadString("Big", "key" + std::to_string(i * 2000), ""), value);
  }
  ini.WriteInteger("Options", "k", 8);
  ini.Flush();
  // The text ends in 7, CR, LF, so the digit stands at size - 3.
  big.replace(big.size() - 3, 1, "8");
  EXPECT_EQ(ReadBytes(Path), big);
}

TEST_F(IniFileTest, NonFilesReadAsEmpty) {
  ASSERT_EQ(mkfifo(Path.c_str(), 0644), 0);  // opening it must not wait for a writer
  EXPECT_EQ(TIniFile(Path).ReadString("S", "k", "def"), "def");
  EXPECT_EQ(GetPrivateProfileString("S", "k", "def", 2048, Dir.Path), "def");
  EXPECT_EQ(GetPrivateProfileString("S", "k", "def", 2048, Dir / "none"), "def");
}

}  // namespace
