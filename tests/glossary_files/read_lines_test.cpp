#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "glossary_files/glossary_files.h"
#include "platform/in_out_error.h"
#include "platform/temp_folder.h"

namespace {

// Armed by a test: the number of reads that succeed before one fails with EIO (-1: none fails),
// and the bytes that the first of them gave.
int ReadsBeforeFailure = -1;
ssize_t FirstReadBytes = -1;

}  // namespace

// This program's own read(), which ReadLines calls in place of the C library's, so that a file
// can fail part-way through.
extern "C" ssize_t read(int fd, void* buf, size_t count) {
  if (ReadsBeforeFailure == 0) {
    ReadsBeforeFailure = -1;
    errno = EIO;
    return -1;
  }
  const ssize_t got = syscall(SYS_read, fd, buf, count);
  if (ReadsBeforeFailure > 0 && --ReadsBeforeFailure == 0 && FirstReadBytes < 0)
    FirstReadBytes = got;
  return got;
}

namespace {

using namespace std::string_literals;  // "…"s keeps NUL bytes

struct TEntry {
  std::string Orig, Tran, Extra;
  friend bool operator==(const TEntry&, const TEntry&) = default;
  friend void PrintTo(const TEntry& e, std::ostream* os) {
    *os << testing::PrintToString(e.Orig) << "|" << testing::PrintToString(e.Tran) << "|"
        << testing::PrintToString(e.Extra);
  }
};

// Two sections, the second one being the target, so that a test also sees the first untouched.
TTLarray TwoSections() {
  return {TTLlist{"L0", "first", "first.txt", "", {TTLitem{"keep", "me", "", "first"}}},
          TTLlist{"L1", "items", "items.txt", "", {TTLitem{"old", "entry", "", "items"}}}};
}

class ReadLinesTest : public testing::Test {
 protected:
  // Reads `bytes` as the file of section 1 and gives its entries; every Sect is the name.
  std::vector<TEntry> ReadEntries(const std::string& bytes) {
    const std::string path = Folder / "section.txt";
    WriteBytes(path, bytes);
    TTLarray sections = TwoSections();
    ReadLines(sections, path, 1);
    EXPECT_EQ(sections[0], TwoSections()[0]);
    std::vector<TEntry> entries;
    size_t otherSect = 0;
    for (const TTLitem& item : sections[1].Items) {
      otherSect += item.Sect != "items";
      entries.push_back({item.Orig, item.Tran, item.Extra});
    }
    EXPECT_EQ(otherSect, 0u);
    return entries;
  }

  TTempFolder Folder;
};

struct TEntryCase {
  const char* Name;
  std::string Bytes;
  std::vector<TEntry> Expected;
};

TEST_F(ReadLinesTest, CutsATranslationFileIntoEntries) {
  const std::vector<TEntry> ab = {{"a", "1", ""}, {"b", "2", ""}};
  const TEntryCase cases[] = {
      {"CR LF", "a\t1\r\nb\t2\r\n", ab},
      {"LF and no last line end", "a\t1\nb\t2", ab},
      {"lone CR is dropped", "x\ry\t1\r\n\rb\t\r2\r", {{"xy", "1", ""}, {"b", "2", ""}}},
      {"empty file", "", {}},
      {"empty lines are skipped", "\r\na\t1\r\n\n\r\r\nb\t2\r\n\r\n", ab},
      {"comments", "/a\t1\r\n/ note\r\na\t1\r\n//\nb\t2", ab},
      {"only comments", "/a\t1\r\n//\n/", {}},
      {"space before the slash is data", " /a\t1\r\n", {{" /a", "1", ""}}},
      {"byte 26 at a line start", "a\t1\r\nb\t2\r\n\x1a\r\nc\t3\r\n", ab},
      {"byte 26 inside a line ends the file", "a\t1\r\nb\t2\x1ajunk\r\nc\t3\r\n", ab},
      {"third column takes the rest", "a\tb\tc\td\r\n", {{"a", "b", "c\td"}}},
      {"no TAB", "a\r\n", {{"a", "", ""}}},
      {"only TABs", "\t\t\r\n", {{"", "", ""}}},
      {"spaces are kept", " a \t b \r\n", {{" a ", " b ", ""}}},
      {"NUL bytes", "a\0b\t\0\r\n\0\n"s, {{"a\0b"s, "\0"s, ""}, {"\0"s, "", ""}}},
      {"Windows-1250 bytes unchanged",
       "Sword\tMe\xe8\r\n\x8a\xed\t\xfd\x9e\r\n",
       {{"Sword", "Me\xe8", ""}, {"\x8a\xed", "\xfd\x9e", ""}}},
      {"repeated pairs are all read", "a\t1\r\na\t1\r\n", {{"a", "1", ""}, {"a", "1", ""}}},
  };
  for (const TEntryCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ReadEntries(c.Bytes), c.Expected);
  }
}

TEST_F(ReadLinesTest, ReadsAFileOfManyChunks) {
  // Several reads; the line cutter's own test covers every place where a read may end.
  std::string bytes = "/ header\r\n";
  constexpr size_t kLines = 70000;  // 350 KB
  for (size_t k = 0; k < kLines; ++k) bytes += "a\tb\r\n";
  bytes +=
      "\x1a"
      "c\td\r\n";
  WriteBytes(Folder / "long.txt", bytes);
  TTLarray sections = TwoSections();
  ReadLines(sections, Folder / "long.txt", 1);
  const std::vector<TTLitem> items = sections[1].Items.ToVector();
  ASSERT_EQ(items.size(), kLines);
  const TTLitem ab{"a", "b", "", "items"};
  EXPECT_EQ(static_cast<size_t>(std::count(items.begin(), items.end(), ab)), kLines);
  EXPECT_EQ(sections[0], TwoSections()[0]);
}

TEST_F(ReadLinesTest, ReadsALineOfTenMegabytesWhole) {
  std::string longLine(10'000'000, 'x');
  longLine[5'000'000] = '\0';
  longLine[7'000'000] = '\r';  // a lone CR, dropped
  std::string expected = longLine;
  expected.erase(7'000'000, 1);
  const std::vector<TEntry> entries = ReadEntries(longLine + "\tT\r\nnext\t2");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries[0].Orig == expected);  // not EXPECT_EQ: no 10 MB failure message
  EXPECT_EQ(entries[0].Tran, "T");
  EXPECT_EQ(entries[1], (TEntry{"next", "2", ""}));
}

TEST_F(ReadLinesTest, ReplacesOnlyTheTargetSection) {
  WriteBytes(Folder / "s.txt", "new\tentry\r\n");
  TTLarray sections = TwoSections();
  ReadLines(sections, Folder / "s.txt", 0);
  ASSERT_EQ(sections[0].Items, (std::vector<TTLitem>{{"new", "entry", "", "first"}}));
  EXPECT_EQ(sections[1], TwoSections()[1]);
}

struct TListCase {
  const char* Name;
  std::string Bytes;
  TTLarray Expected;
};

TEST_F(ReadLinesTest, CutsTheSectionListIntoSections) {
  const TListCase cases[] = {
      {"full line", "L\tN\tF\r\n", {{"L", "N", "F", "", {}}}},
      {"no third column", "L\tN\r\n", {}},
      {"empty third column", "L\tN\t\r\n", {}},
      {"empty third column, then a fourth", "L\tN\t\tX\r\n", {}},
      {"a line without TAB", "items.txt\r\n", {}},
      {"empty label and name", "\t\tF\r\n", {{"", "", "F", "", {}}}},
      {"fourth column takes the rest", "L\tN\tF\tX\tY", {{"L", "N", "F", "X\tY", {}}}},
      {"same file twice",
       "A\ta\tf.txt\r\nB\tb\tf.txt\r\n",
       {{"A", "a", "f.txt", "", {}}, {"B", "b", "f.txt", "", {}}}},
      {"comments and a space before the slash",
       "/ list\r\n/L\tN\tF\r\n /L\tN\tF\r\n",
       {{" /L", "N", "F", "", {}}}},
      {"empty", "", {}},
      {"only comments", "/a\r\n/b\tc\td", {}},
      {"byte 26 ends it",
       "A\ta\tf\r\n\x1a"
       "B\tb\tg\r\n",
       {{"A", "a", "f", "", {}}}},
  };
  for (const TListCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(Folder / "Files.list", c.Bytes);
    TTLarray sections = TwoSections();  // replaced as a whole
    ReadLines(sections, Folder / "Files.list", -1);
    EXPECT_EQ(sections, c.Expected);
  }
}

TEST_F(ReadLinesTest, TwoSectionsOfTheSameFileGetTheirOwnEntries) {
  WriteBytes(Folder / "f.txt", "a\t1\r\n");
  WriteBytes(Folder / "Files.list", "A\ta\tf.txt\r\nB\tb\tf.txt\r\n");
  TTLarray sections;
  ReadLines(sections, Folder / "Files.list", -1);
  ASSERT_EQ(sections.size(), 2u);
  for (int j = 0; j < 2; ++j) ReadLines(sections, Folder / "f.txt", j);
  EXPECT_EQ(sections[0].Items, (std::vector<TTLitem>{{"a", "1", "", "a"}}));
  EXPECT_EQ(sections[1].Items, (std::vector<TTLitem>{{"a", "1", "", "b"}}));
}

struct TFailCase {
  const char* Name;
  std::string Path;
  int Code;
  const char* Text;
};

TEST_F(ReadLinesTest, AFileThatCannotBeOpenedRaisesAndChangesNothing) {
  std::filesystem::create_directory(Folder / "old.txt");
  const TFailCase cases[] = {
      {"missing file", Folder / "missing.txt", 2, "File not found"},
      {"missing folder", Folder / "no/such.txt", 3, "Invalid filename"},
      {"a folder", Folder / "old.txt", 5, "File access denied"},
  };
  for (const TFailCase& c : cases) {
    for (int index : {-1, 1}) {
      SCOPED_TRACE(std::string(c.Name) + ", index " + std::to_string(index));
      TTLarray sections = TwoSections();
      try {
        ReadLines(sections, c.Path, index);
        ADD_FAILURE() << "no error";
      } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, c.Code);
        EXPECT_STREQ(e.what(), c.Text);
      }
      EXPECT_EQ(sections, TwoSections());
    }
  }
}

TEST_F(ReadLinesTest, AReadErrorRaises) {
  // Our own memory at address 0 is never mapped: the file opens, its first read fails.
  const std::string path = "/proc/self/mem";
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) GTEST_SKIP() << "cannot open " << path;
  ::close(fd);
  TTLarray sections = TwoSections();
  try {
    ReadLines(sections, path, 1);
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, IoCodeFromErrno(EIO, path));
  }
  EXPECT_EQ(sections[0], TwoSections()[0]);
  EXPECT_TRUE(sections[1].Items.empty());  // opened, so emptied; nothing was read
}

TEST_F(ReadLinesTest, AReadErrorPartWayKeepsWhatWasAppended) {
  std::string bytes;
  constexpr size_t kLines = 200000;  // 1 MB: more than one read
  for (size_t k = 0; k < kLines; ++k) bytes += "a\tb\r\n";
  WriteBytes(Folder / "long.txt", bytes);
  TTLarray sections = TwoSections();
  ReadsBeforeFailure = 1;
  FirstReadBytes = -1;
  try {
    ReadLines(sections, Folder / "long.txt", 1);
    ADD_FAILURE() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, IoCodeFromErrno(EIO, Folder / "long.txt"));
  }
  ReadsBeforeFailure = -1;
  ASSERT_GT(FirstReadBytes, 0);
  ASSERT_LT(static_cast<size_t>(FirstReadBytes), bytes.size());
  // Every whole line of the first read became an entry, and they stay.
  const std::vector<TTLitem> items = sections[1].Items.ToVector();
  EXPECT_EQ(items.size(), static_cast<size_t>(FirstReadBytes) / 5);
  const TTLitem ab{"a", "b", "", "items"};
  EXPECT_EQ(static_cast<size_t>(std::count(items.begin(), items.end(), ab)), items.size());
  EXPECT_EQ(sections[0], TwoSections()[0]);
}

TEST_F(ReadLinesTest, RefusesASectionFileLargerThanASectionCanHold) {
  // A sparse file: its size is refused before a byte of it is read.
  const std::string path = Folder / "huge.txt";
  WriteBytes(path, "a\tb\n");
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(TTLitems::MaxTextBytes) + 1), 0);
  TTLarray sections = TwoSections();
  sections[1].Items.push_back({"old", "entry", "", "items"});
  EXPECT_THROW(ReadLines(sections, path, 1), ESectionTooLarge);
  EXPECT_TRUE(sections[1].Items.empty());
}

TEST_F(ReadLinesTest, BlankAndCommentLinesReserveNoRoom) {
  // A file of blank and comment lines must not keep room for its line ends (a few hundred MB
  // of them would not fit).
  std::string bytes;
  for (size_t k = 0; k < 200000; ++k) bytes += k % 2 ? "\r\n" : "/\n";
  bytes += "a\tb\r\n";
  WriteBytes(Folder / "blank.txt", bytes);
  TTLarray sections = TwoSections();
  ReadLines(sections, Folder / "blank.txt", 1);
  EXPECT_EQ(sections[1].Items, (std::vector<TTLitem>{{"a", "b", "", "items"}}));
  EXPECT_LT(sections[1].Items.CapacityBytes(), 1000u);
}

TEST(GlossaryPathsTest, BuildsThePathsByConcatenation) {
  EXPECT_EQ(TextsFolder("/opt/trelvana/"), "/opt/trelvana/Texts/");
  EXPECT_EQ(FilesListPath("/opt/trelvana/"), "/opt/trelvana/Texts/Files.list");
  EXPECT_EQ(SectionFilePath("/t/Texts/", "items.txt"), "/t/Texts/items.txt");
  // Windows-1250 "Kouzla\Příběh.txt": the list's bytes made into a UTF-8 path.
  EXPECT_EQ(SectionFilePath("/t/Texts/", "Kouzla\\P\xf8\xed\x62\xec\x68.txt"),
            "/t/Texts/Kouzla/Příběh.txt");
}

TEST_F(ReadLinesTest, OpensASectionFileByItsWindowsName) {
  std::filesystem::create_directory(Folder / "Kouzla");
  WriteBytes(Folder / "Kouzla/Příběh.txt", "Fireball\tOhniv\xe1 koule\r\n");
  WriteBytes(Folder / "Files.list", "K\tKouzla\tKouzla\\P\xf8\xed\x62\xec\x68.txt\r\n");
  TTLarray sections;
  ReadLines(sections, Folder / "Files.list", -1);
  ASSERT_EQ(sections.size(), 1u);
  ReadLines(sections, SectionFilePath(Folder.Path + "/", sections[0].FileName), 0);
  EXPECT_EQ(sections[0].Items,
            (std::vector<TTLitem>{{"Fireball", "Ohniv\xe1 koule", "", "Kouzla"}}));
}

}  // namespace
