/*
 * Checks what is common to the formats: the choice by extension, the refusal of files that are no
 * readable text, cancelling, and the handing over of strings one by one. ReadTranslatedFile gives
 * back the whole file, while ReadTranslatedStrings passes each string to a sink. Failures arrive
 * as ETranslatedFileError with a message that begins with the path; a cancelled read raises
 * ETranslatedCancelled instead. The texts are written to temporary folders first, because the
 * readers take a path.
 */
#include "translated_files/translated_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "read_helpers.h"
#include "support/unprivileged_user.h"

namespace {

TEST(ReadTranslatedFile, ExtensionChoosesTheFormat) {
  TTempFolder folder;
  const std::string po = "msgid \"a\"\nmsgstr \"b\"\n";
  const std::string xliff = "<xliff version=\"1.2\"><file><body/></file></xliff>";
  EXPECT_EQ(ReadBytes(folder, "A.PO", po).Format, TTranslatedFormat::Po);
  EXPECT_EQ(ReadBytes(folder, "a.xliff", xliff).Format, TTranslatedFormat::Xliff12);
  EXPECT_EQ(ReadBytes(folder, "a.Txt", "a;b\n").Format, TTranslatedFormat::Delimited);
  EXPECT_EQ(ReadBytes(folder, "a.po", po).Path.toStdString(), folder / "a.po");
  // The content is valid PO, but the name alone decides, and in it just the last extension:
  // a.po.bak is refused.
  for (const char* name : {"a.doc", "a", "a.po.bak"}) {
    SCOPED_TRACE(name);
    WriteBytes(folder / name, po);
    EXPECT_EQ(
        ReadErrorOf(folder / name).Message,
        folder / name + ": neznámý druh souboru (čtou se .po, .xlf, .xliff, .csv, .tsv a .txt)");
  }
  WriteBytes(folder / "a.pot", po);
  // A .pot file gets a message of its own, which calls it a template, instead of the one about an
  // unknown kind.
  EXPECT_NE(ReadErrorOf(folder / "a.pot").Message.find("šablona"), std::string::npos);
}

TEST(ReadTranslatedFile, AnEmptyFileHasNoStrings) {
  TTempFolder folder;
  for (const char* name : {"e.po", "e.xlf", "e.csv", "e.tsv", "e.txt"}) {
    // Nothing, a mark alone, and blanks alone. For e.xlf this means that a text without any root
    // element is not reported as broken XML.
    for (const char* bytes : {"", "\xEF\xBB\xBF", " \r\n\n\t"}) {
      SCOPED_TRACE(std::string(name) + " " + bytes);
      EXPECT_TRUE(ReadBytes(folder, name, bytes).Strings.empty());
    }
  }
}

TEST(ReadTranslatedFile, RefusesWhatIsNotARegularTextFile) {
  TTempFolder folder;
  ASSERT_EQ(::mkdir((folder / "dir.po").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo((folder / "fifo.csv").c_str(), 0644), 0);  // no writer: an open would block
  EXPECT_EQ(ReadErrorOf(folder / "dir.po").Message,
            folder / "dir.po: není to obyčejný soubor (složka, roura nebo zařízení)");
  EXPECT_EQ(ReadErrorOf(folder / "fifo.csv").Message,
            folder / "fifo.csv: není to obyčejný soubor (složka, roura nebo zařízení)");
  // A missing file and a missing folder on the way to it are told apart in the message.
  EXPECT_EQ(ReadErrorOf(folder / "missing.xlf").Message, folder / "missing.xlf: soubor neexistuje");
  EXPECT_EQ(ReadErrorOf(folder / "no/such.po").Message,
            folder / "no/such.po: složka na cestě k souboru neexistuje");

  std::string nul = "a,b\nc,d\n";
  nul[6] = '\0';
  WriteBytes(folder / "nul.csv", nul);
  EXPECT_EQ(ReadErrorOf(folder / "nul.csv").Message,
            folder / "nul.csv:2: není to textový soubor (řídicí znak 0x00)");
  for (const char* bad : {"\xFF\xFE"
                          "a\0b",
                          "\xFF\xFE"
                          "\x00\xDC",
                          "\xFE\xFF"
                          "\xD8\x00\x00"
                          "a"}) {
    SCOPED_TRACE(bad);
    // The length is given because the bytes hold NULs, at which a C string would end. After the
    // mark of two bytes, three are left, which is one UTF-16 unit and a half.
    WriteBytes(folder / "u.csv", std::string(bad, 5));
    EXPECT_NE(ReadErrorOf(folder / "u.csv").Message.find("UTF-16"), std::string::npos);
  }
}

TEST(ReadTranslatedFile, RandomBytesAreRefusedInEveryFormat) {
  TTempFolder folder;
  // A fixed seed gives the same bytes in each run. Another seed could give bytes that do read,
  // such as a single blank, and the test would then fail.
  std::mt19937 random(20);
  for (int round = 0; round < 20; ++round) {
    std::string bytes(1 + random() % 4096, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    for (const char* name : {"r.po", "r.xlf", "r.csv"}) {
      SCOPED_TRACE(name);
      WriteBytes(folder / name, bytes);
      // The colon right after the path fits messages with a line number and those without.
      EXPECT_EQ(ReadErrorOf(folder / name).Message.rfind(folder / name + ":", 0), 0u);
    }
  }
}

TEST(ReadTranslatedFile, AnUnreadableFile) {
  // File mode 0 does not keep root from reading, so the test needs an ordinary user.
  RUN_AS_UNPRIVILEGED_USER();
  TTempFolder folder;
  WriteBytes(folder / "locked.po", "msgid \"a\"\nmsgstr \"b\"\n");
  ASSERT_EQ(::chmod((folder / "locked.po").c_str(), 0), 0);
  EXPECT_EQ(ReadErrorOf(folder / "locked.po").Message,
            folder / "locked.po: přístup k souboru odepřen");
}

TEST(ReadTranslatedFile, ACancelledReadRaises) {
  TTempFolder folder;
  std::string po, csv;
  for (int i = 0; i < 20000; ++i) {
    po += "msgid \"a" + std::to_string(i) + "\"\nmsgstr \"b\"\n\n";
    csv += "a,b\n";
  }
  // Set before the read begins, so the reader has to notice it by itself. The options hold just a
  // pointer, so the flag must outlive the reads.
  const std::atomic<bool> cancel = true;
  TTranslatedReadOptions options;
  options.Cancel = &cancel;
  for (const auto& [name, bytes] : {std::pair{"c.po", po}, std::pair{"c.csv", csv}}) {
    SCOPED_TRACE(name);
    WriteBytes(folder / name, bytes);
    EXPECT_THROW(ReadPath(folder / name, options), ETranslatedCancelled);
    // The same file read without the flag gives all its strings, which shows that the flag caused
    // the exception.
    EXPECT_EQ(ReadPath(folder / name).Strings.size(), 20000u);
  }
}

// Each string reaches the sink as soon as it is read: the strings before a broken place at the
// file's end arrive before its error, with the file's format and escape rule already known.
TEST(ReadTranslatedStrings, HandsOverEachStringBeforeTheRestIsRead) {
  struct TCase {
    const char* Name;
    const char* Bytes;
    TTranslatedFormat Format;
    int ErrorLine;
  };
  // Each text has two whole strings and breaks off in the third; the expected line is the one
  // where that third string stands.
  const TCase cases[] = {
      {"late.po", "msgid \"a\"\nmsgstr \"A\"\n\nmsgid \"b\"\nmsgstr \"B\"\n\nmsgid \"c\n",
       TTranslatedFormat::Po, 7},
      {"late.xlf",
       "<xliff version=\"2.0\"><file>\n<unit id=\"1\"><segment><source>a</source><target>A"
       "</target></segment></unit>\n<unit id=\"2\"><segment><source>b</source><target>B</target>"
       "</segment></unit>\n<unit id=\"3\"><segment><source>c</target>\n",
       TTranslatedFormat::Xliff20, 4},
      {"late.csv", "a,A\nb,B\n\"c,C\n", TTranslatedFormat::Delimited, 3},
  };
  struct TSeen : TTranslatedStringSink {
    // Format and escape rule are noted at each call, because the test asks whether they are known
    // by then and not just after the read.
    void Take(const TTranslatedFile& file, TTranslatedString&& s) override {
      Formats.push_back(file.Format);
      Escapes.push_back(file.EscapesAreBlanks);
      Texts.push_back((s.Source + u'=' + s.Target).toStdString());
    }
    std::vector<TTranslatedFormat> Formats;
    std::vector<bool> Escapes;
    std::vector<std::string> Texts;
  };
  TTempFolder folder;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteBytes(folder / c.Name, c.Bytes);
    // Declared outside the try block, so that what the sink took is still there after the
    // exception.
    TSeen seen;
    int line = 0;
    try {
      ReadTranslatedStrings(QString::fromStdString(folder / c.Name), {}, seen);
      ADD_FAILURE() << "read without an error";
    } catch (const ETranslatedFileError& e) {
      line = e.Line;
    }
    EXPECT_EQ(line, c.ErrorLine);
    EXPECT_EQ(seen.Texts, (std::vector<std::string>{"a=A", "b=B"}));
    const bool delimited = c.Format == TTranslatedFormat::Delimited;
    // One entry for each of the two strings taken; the escape flag is set for the delimited text
    // alone.
    EXPECT_EQ(seen.Formats, std::vector<TTranslatedFormat>(2, c.Format));
    EXPECT_EQ(seen.Escapes, std::vector<bool>(2, delimited));
  }
}

}  // namespace
