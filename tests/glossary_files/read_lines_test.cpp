/*
 * Feeds ReadLines and ReadSectionFile real files from a temporary folder and compares the sections
 * they leave with literal ones. Most tests start from the two filled sections of TwoSections, so
 * that both a missing replacement and a stray change show. An index of 0 or more fills that
 * section from its file, while -1 replaces the whole array from a section list. A read() defined
 * here stands between the reader and the kernel: it counts calls, fails on demand or raises a stop
 * flag, steered by globals that a test must arm just before the call it watches.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "glossary_files/glossary_files.h"
#include "platform_core/in_out_error.h"
#include "support/temp_folder.h"
#include "support/throws.h"

namespace {

// Armed by a test: the number of reads that succeed before one fails with EIO (-1: none fails),
// and the bytes that the first of them gave.
int ReadsBeforeFailure = -1;
// Stays -1 until a read is recorded, so a test must set it back to -1 before arming, or the old
// size would be kept.
ssize_t FirstReadBytes = -1;
// Armed by a test: set to true by the first read that follows, as abandoning a read does.
std::atomic<bool>* StopAtRead = nullptr;
// Counts the reads passed to the kernel, not the injected failure. Nothing here resets it, so a
// test sets it to 0 before the call it measures.
int ReadCalls = 0;

}  // namespace

// This program's own read(), which ReadLines calls in place of the C library's, so that a file
// can fail part-way through.
extern "C" ssize_t read(int fd, void* buf, size_t count) {
  // The failure happens once: going back to -1 first lets later reads through again.
  if (ReadsBeforeFailure == 0) {
    ReadsBeforeFailure = -1;
    errno = EIO;
    return -1;
  }
  // The system call is made directly, as calling read() here would call this same function without
  // end.
  const ssize_t got = syscall(SYS_read, fd, buf, count);
  ++ReadCalls;
  // The pointer is cleared as it is used, so one arming sets the flag once. The bytes are already
  // in the buffer by then, which means the flag rises during a read that succeeds.
  if (StopAtRead != nullptr) std::exchange(StopAtRead, nullptr)->store(true);
  // Armed at 1, the first read takes the count to 0 and its size is stored, and the next call
  // returns EIO. At -1 the first test fails, so an unarmed count is never lowered.
  if (ReadsBeforeFailure > 0 && --ReadsBeforeFailure == 0 && FirstReadBytes < 0)
    FirstReadBytes = got;
  return got;
}

namespace {

using namespace std::string_literals;  // "…"s keeps NUL bytes

// An entry without its Sect, which ReadEntries checks apart, so the expected values in the tables
// stay short.
struct TEntry {
  std::string Orig, Tran, Extra;
  friend bool operator==(const TEntry&, const TEntry&) = default;
  // Found by GoogleTest through the argument type. PrintToString escapes NUL and bytes above 127,
  // which would be unreadable in a failure message if streamed raw.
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

// GoogleTest builds a new fixture for each test, so no test sees another one's files.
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
    // Wrong names are counted and checked once after the loop, so a large file gives one failure
    // instead of one per entry.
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
  // The CR rule comes before the blank-line rule: "\r\r\n" is an empty line once its CRs are gone,
  // and "\rb\t\r2\r" reads as "b", "2". A line of TABs alone is not blank and gives an entry with
  // three empty fields. Byte 26 in mid-line keeps what stands before it, so "b\t2" followed by
  // byte 26 and "junk" is still the entry "b", "2".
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
  // The literal is in two parts because "c" is a hexadecimal digit and would otherwise be taken
  // into the \x1a escape.
  bytes +=
      "\x1a"
      "c\td\r\n";
  WriteBytes(Folder / "long.txt", bytes);
  TTLarray sections = TwoSections();
  ReadLines(sections, Folder / "long.txt", 1);
  const std::vector<TTLitem> items = sections[1].Items.ToVector();
  ASSERT_EQ(items.size(), kLines);
  const TTLitem ab{"a", "b", "", "items"};
  // With the size checked above, a count of equal entries that reaches kLines proves that every
  // entry is right, without printing 70000 of them on failure.
  EXPECT_EQ(static_cast<size_t>(std::count(items.begin(), items.end(), ab)), kLines);
  EXPECT_EQ(sections[0], TwoSections()[0]);
}

TEST_F(ReadLinesTest, AbandonedSectionReadStopsAtTheNextChunk) {
  std::string bytes;
  for (size_t k = 0; k < 20000; ++k) bytes += "a\tb\r\n";  // 100 KB: 25 reads of 4 KB
  WriteBytes(Folder / "long.txt", bytes);
  std::atomic<bool> stop{false};
  // The same call with the flag left false reads everything, so the empty result below can only
  // come from the flag.
  EXPECT_EQ(ReadSectionFile(Folder / "long.txt", "S", 4096, nullptr, &stop).size(), 20000u);
  ReadCalls = 0;
  StopAtRead = &stop;
  stop = false;
  // The first 4096 bytes hold 819 whole lines, yet none is given back: an abandoned read returns
  // an empty section, not a partial one.
  EXPECT_EQ(ReadSectionFile(Folder / "long.txt", "S", 4096, nullptr, &stop).size(), 0u);
  // The flag rose inside the first read, so one call shows that it is looked at before the next
  // chunk is fetched.
  EXPECT_EQ(ReadCalls, 1);
}

TEST_F(ReadLinesTest, ReadsALineOfTenMegabytesWhole) {
  // The NUL must stay in the field and the CR must go, so Orig should come back 9,999,999 bytes
  // long.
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

// Index 0 here, where ReadEntries uses 1: the section after the target must stay as it was too.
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

// A line needs a third field with text in it to become a section: "L\tN\t\tX" is skipped although
// a fourth field follows, while an empty label and name are accepted. Each new section starts with
// no entries.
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
  // The list has to be read first, since it creates the sections that j points at. Both read the
  // same file, so Sect can only come from the section's own name.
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

// Both missing paths make open() fail with ENOENT, so codes 2 and 3 can be told apart only by
// looking at the folder as well. Unlike a failure after the file has been opened, none of these
// may empty the target section.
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
      const std::optional<EInOutError> e =
          Throws<EInOutError>([&] { ReadLines(sections, c.Path, index); });
      // Without this guard a call that throws nothing would lead to reading an empty optional.
      if (e) {
        EXPECT_EQ(e->ErrorCode, c.Code);
        EXPECT_STREQ(e->what(), c.Text);
      }
      EXPECT_EQ(sections, TwoSections());
    }
  }
}

TEST_F(ReadLinesTest, AReadErrorRaises) {
  // Our own memory at address 0 is never mapped: the file opens, its first read fails.
  const std::string path = "/proc/self/mem";
  const int fd = ::open(path.c_str(), O_RDONLY);
  // Some environments forbid opening this file. The test is skipped there, as the error would then
  // come from the open and not from the read.
  if (fd < 0) GTEST_SKIP() << "cannot open " << path;
  ::close(fd);
  TTLarray sections = TwoSections();
  // The expected code goes through the same errno mapping as the reader's, so the test does not
  // fix a number for EIO.
  EXPECT_EQ(ThrowsIoCode([&] { ReadLines(sections, path, 1); }), IoCodeFromErrno(EIO, path));
  EXPECT_EQ(sections[0], TwoSections()[0]);
  EXPECT_TRUE(sections[1].Items.empty());  // opened, so emptied; nothing was read
}

TEST_F(ReadLinesTest, AReadErrorPartWayKeepsWhatWasAppended) {
  std::string bytes;
  constexpr size_t kLines = 200000;  // 1 MB: more than one read
  for (size_t k = 0; k < kLines; ++k) bytes += "a\tb\r\n";
  WriteBytes(Folder / "long.txt", bytes);
  TTLarray sections = TwoSections();
  // Any read() in the program counts, so arming waits until the file is written.
  ReadsBeforeFailure = 1;
  FirstReadBytes = -1;
  EXPECT_EQ(ThrowsIoCode([&] { ReadLines(sections, Folder / "long.txt", 1); }),
            IoCodeFromErrno(EIO, Folder / "long.txt"));
  // Disarms the hook in case the failure never came, so that it cannot hit a later test.
  ReadsBeforeFailure = -1;
  ASSERT_GT(FirstReadBytes, 0);
  // If one read had taken the whole file, nothing would have been cut and the next check would
  // prove little.
  ASSERT_LT(static_cast<size_t>(FirstReadBytes), bytes.size());
  // Every whole line of the first read became an entry, and they stay.
  const std::vector<TTLitem> items = sections[1].Items.ToVector();
  // Each line has 5 bytes and the division drops a cut one: a first read of 65536 bytes would give
  // 13107 entries, and the single byte left over must not become an entry.
  EXPECT_EQ(items.size(), static_cast<size_t>(FirstReadBytes) / 5);
  const TTLitem ab{"a", "b", "", "items"};
  EXPECT_EQ(static_cast<size_t>(std::count(items.begin(), items.end(), ab)), items.size());
  EXPECT_EQ(sections[0], TwoSections()[0]);
}

TEST_F(ReadLinesTest, RefusesASectionFileLargerThanASectionCanHold) {
  // A sparse file: its size is refused before a byte of it is read.
  const std::string path = Folder / "huge.txt";
  WriteBytes(path, "a\tb\n");
  // One byte over the limit, the smallest size that must be refused. The real line at the start
  // would give an entry if the file were read after all.
  ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(TTLitems::MaxTextBytes) + 1), 0);
  TTLarray sections = TwoSections();
  sections[1].Items.push_back({"old", "entry", "", "items"});
  EXPECT_THROW(ReadLines(sections, path, 1), ESectionTooLarge);
  // Refusal for size comes after the target has been emptied, so the two old entries are gone,
  // whereas a file that cannot be opened leaves them.
  EXPECT_TRUE(sections[1].Items.empty());
}

TEST_F(ReadLinesTest, BlankAndCommentLinesReserveNoRoom) {
  // A file of blank and comment lines must not keep room for its line ends (a few hundred MB
  // of them would not fit).
  std::string bytes;
  // Two bytes either way, so 400,000 bytes come before the one real entry. Room reserved from the
  // file size would far exceed the 1000 bytes allowed below.
  for (size_t k = 0; k < 200000; ++k) bytes += k % 2 ? "\r\n" : "/\n";
  bytes += "a\tb\r\n";
  WriteBytes(Folder / "blank.txt", bytes);
  TTLarray sections = TwoSections();
  ReadLines(sections, Folder / "blank.txt", 1);
  EXPECT_EQ(sections[1].Items, (std::vector<TTLitem>{{"a", "b", "", "items"}}));
  EXPECT_LT(sections[1].Items.CapacityBytes(), 1000u);
}

struct TEncodedCase {
  const char* Name;
  std::string Bytes;
  std::vector<TEntry> Expected;
  // The count ReadLines returns: what could not be turned into Windows-1250.
  size_t Replaced;
};

TEST_F(ReadLinesTest, ReadsUtf8AndUtf16FilesAsWindows1250) {
  const std::vector<TEntry> czech = {{"Sword", "Me\xe8", ""}, {"Shield", "\x8at\xedt", ""}};
  // Decoding must come before the line rules: in UTF-16 the letter "č" is U+010D, and its byte
  // 0x0D would be lost if CRs were dropped from the raw bytes. Each emoji becomes one "?", three
  // in all. The half unit at the end of the odd-sized file counts as one replacement, though no
  // entry shows it. After a UTF-8 mark, a byte that is not valid UTF-8 is kept as Windows-1250 and
  // not counted.
  const TEncodedCase cases[] = {
      {"Windows-1250", "Sword\tMe\xe8\r\nShield\t\x8at\xedt\r\n", czech, 0},
      {"UTF-8", "Sword\tMeč\r\nShield\tŠtít\r\n", czech, 0},
      {"UTF-8 with its mark", "\xef\xbb\xbfSword\tMeč\r\nShield\tŠtít", czech, 0},
      {"the mark is not part of the first line",
       "\xef\xbb\xbf/ comment\r\na\tb\r\n",
       {{"a", "b", ""}},
       0},
      {"UTF-16 LE",
       "\xff\xfeS\0w\0o\0r\0d\0\t\0M\0e\0\x0d\x01\r\0\n\0"
       "S\0h\0i\0e\0l\0d\0\t\0\x60\x01t\0\xed\0t\0"s,
       czech, 0},
      {"UTF-16 BE",
       "\xfe\xff\0S\0w\0o\0r\0d\0\t\0M\0e\x01\x0d\0\n"
       "\0S\0h\0i\0e\0l\0d\0\t\x01\x60\0t\0\xed\0t"s,
       czech, 0},
      {"UTF-16 with an odd byte count",
       "\xff\xfe"
       "a\0\t\0b\0\n"s,
       {{"a", "b", ""}},
       1},
      {"ASCII", "Sword\tBlade\r\n", {{"Sword", "Blade", ""}}, 0},
      {"UTF-8 with emoji", "Dragon 🐉\tDrak 🐉🔥\r\n", {{"Dragon ?", "Drak ??", ""}}, 3},
      {"a UTF-8 mark, then Windows-1250",
       "\xef\xbb\xbfSword\tMe\xe8\r\n",
       {{"Sword", "Me\xe8", ""}},
       0},
  };
  for (const TEncodedCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = Folder / "section.txt";
    WriteBytes(path, c.Bytes);
    TTLarray sections = TwoSections();
    EXPECT_EQ(ReadLines(sections, path, 1), c.Replaced);
    std::vector<TEntry> entries;
    for (const TTLitem& item : sections[1].Items)
      entries.push_back({item.Orig, item.Tran, item.Extra});
    EXPECT_EQ(entries, c.Expected);
  }
}

TEST_F(ReadLinesTest, ReadsAUtf8SectionListAsWindows1250) {
  WriteBytes(Folder / "Files.list", "\xef\xbb\xbfPředměty\tPředměty\tpředměty.txt\r\n");
  TTLarray sections;
  EXPECT_EQ(ReadLines(sections, Folder / "Files.list", -1), 0u);
  // Split after \xf8 because "e" and "d" are hexadecimal digits and would be read as part of the
  // escape.
  const std::string name =
      "P\xf8"
      "edm\xecty";
  EXPECT_EQ(sections, (TTLarray{{name,
                                 name,
                                 "p\xf8"
                                 "edm\xecty.txt",
                                 "",
                                 {}}}));
}

// Only a whole mark makes the list UTF-8: two of its three bytes are Windows-1250 text.
TEST_F(ReadLinesTest, TheSectionListTakesOnlyAWholeMark) {
  const struct {
    const char* Name;
    std::string Bytes;
    std::string Caption;
  } cases[] = {
      {"a whole mark",
       "\xef\xbb\xbf"
       "Ab\tC\tc.txt\r\n",
       "Ab"},
      {"two bytes of it",
       "\xef\xbb"
       "Ab\tC\tc.txt\r\n",
       "\xef\xbb"
       "Ab"},
      {"one byte of it",
       "\xef"
       "Ab\tC\tc.txt\r\n",
       "\xef"
       "Ab"},
      {"UTF-16 LE",
       "\xff\xfe"
       "A\0b\0\t\0C\0\t\0c\0.\0t\0x\0t\0"s,
       "Ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(Folder / "Files.list", c.Bytes);
    TTLarray sections;
    // Chunks of one and two bytes cut the mark and the UTF-16 units between reads, so the encoding
    // cannot be settled from the first read alone. The array needs no clearing between rounds, as
    // index -1 replaces it whole.
    for (size_t chunk : {size_t{1}, size_t{2}, ReadChunkBytes}) {
      ReadLines(sections, Folder / "Files.list", -1, chunk);
      EXPECT_EQ(sections, (TTLarray{{c.Caption, "C", "c.txt", "", {}}})) << "chunk " << chunk;
    }
  }
}

TEST_F(ReadLinesTest, ReadsAUtf8FileOfManyReads) {
  // More than one read, a multi-byte sequence cut by the end of the first one.
  std::string bytes;
  // Twelve bytes a line with three two-byte letters, 1.2 MB in all.
  for (size_t k = 0; k < 100000; ++k) bytes += "Meč\tŠtít\n";
  WriteBytes(Folder / "long.txt", bytes);
  TTLarray sections = TwoSections();
  // A sequence cut between two reads and decoded in halves would show here as a count above 0.
  EXPECT_EQ(ReadLines(sections, Folder / "long.txt", 1), 0u);
  const TTLitem expected{"Me\xe8", "\x8at\xedt", "", "items"};
  ASSERT_EQ(sections[1].Items.size(), 100000u);
  const std::vector<TTLitem> items = sections[1].Items.ToVector();
  EXPECT_EQ(static_cast<size_t>(std::count(items.begin(), items.end(), expected)), 100000u);
}

// Makes a listening socket at `path`; -1 when it cannot.
int ListenAt(const std::string& path) {
  // The caller owns the descriptor it gets and closes it.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must be shorter than sun_path, not equal to it, as its closing NUL is copied too.
  if (fd < 0 || path.size() >= sizeof(address.sun_path)) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(fd, 1) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

TEST_F(ReadLinesTest, AnythingButARegularFileIsRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo((Folder / "fifo.txt").c_str(), 0600), 0);
  const int socket = ListenAt(Folder / "socket.txt");
  ASSERT_GE(socket, 0);
  // Should the open wait on the FIFO after all, a writer comes and goes every second, so that
  // the test fails instead of hanging.
  std::atomic<bool> done = false;
  std::thread unblock([&] {
    // The thread looks at the flag every 10 ms, so it ends soon after the test is done, but tries
    // the FIFO only on each hundredth turn, about once a second.
    for (int k = 1; !done; ++k) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (k % 100 != 0) continue;
      // With O_NONBLOCK this open fails at once when nobody is reading, so the helper itself
      // cannot hang. If a reader is waiting, the open succeeds and frees it.
      const int fd = ::open((Folder / "fifo.txt").c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
  });
  // /dev/null would open and read as an empty file, so only a check of the file type can refuse
  // it.
  for (const std::string& path :
       {Folder / "fifo.txt", Folder / "socket.txt", std::string("/dev/null")}) {
    for (int index : {-1, 1}) {
      SCOPED_TRACE(path + ", index " + std::to_string(index));
      TTLarray sections = TwoSections();
      // EXPECT and not ASSERT: returning early would destroy the thread before it is joined, which
      // ends the whole program.
      EXPECT_EQ(ThrowsIoCode([&] { ReadLines(sections, path, index); }), 5);
      EXPECT_EQ(sections, TwoSections());
    }
  }
  // Must come before the join, which would otherwise wait for ever.
  done = true;
  unblock.join();
  ::close(socket);
}

// No separator is added, so the folders passed in must end with "/". The first two functions take
// the program's folder and SectionFilePath takes the Texts folder.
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
  // The list has no mark and its bytes are Windows-1250, so FileName keeps them and the backslash.
  // SectionFilePath turns them into the UTF-8 path of the file written above.
  WriteBytes(Folder / "Files.list", "K\tKouzla\tKouzla\\P\xf8\xed\x62\xec\x68.txt\r\n");
  TTLarray sections;
  ReadLines(sections, Folder / "Files.list", -1);
  ASSERT_EQ(sections.size(), 1u);
  // The slash is added by hand because SectionFilePath only joins its two parts.
  ReadLines(sections, SectionFilePath(Folder.Path + "/", sections[0].FileName), 0);
  EXPECT_EQ(sections[0].Items,
            (std::vector<TTLitem>{{"Fireball", "Ohniv\xe1 koule", "", "Kouzla"}}));
}

}  // namespace
