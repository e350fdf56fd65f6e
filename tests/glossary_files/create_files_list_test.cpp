/*
 * Checks CreateFilesList against real folders: the tests fill a temporary Texts folder, call the
 * function and compare the bytes of Files.list with lines they build themselves. Those expected
 * lines follow a directory_iterator pass over the same folder, because the list keeps the
 * listing's order and is not sorted. Two tests also read the list back through ReadLines and
 * SectionFilePath, so that a written name must open its file again. The later tests cover calls
 * that write no list: nothing to list, no folder, a failing step of the write and a folder in the
 * list's place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "glossary_files/glossary_files.h"
#include "platform_core/atomic_fault.h"
#include "platform_core/in_out_error.h"
#include "support/temp_folder.h"
#include "support/throws.h"

namespace {

namespace fs = std::filesystem;

class CreateFilesListTest : public testing::Test {
 protected:
  // The body runs after the Folder member is constructed, so the temporary parent already exists
  // when Texts is made in it.
  CreateFilesListTest() { fs::create_directory(Texts()); }

  // Ends with a slash, because file names are appended to it by plain concatenation.
  std::string Texts() const { return Folder.Path + "/Texts/"; }
  std::string ListPath() const { return Texts() + "Files.list"; }

  // The names of Texts in the order the folder listing gives them.
  std::vector<std::string> ListingOrder() const {
    // Kept as they come: directory_iterator promises no sorted order, and sorting here could make
    // the byte comparison with the list fail.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Texts()))
      names.push_back(entry.path().filename().string());
    return names;
  }

  // A set, for checks where order does not matter: comparing it whole also shows a file left
  // behind, such as a temporary one.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Texts()))
      names.insert(entry.path().filename().string());
    return names;
  }

  TTempFolder Folder;
};

TEST_F(CreateFilesListTest, ListsEveryTxtEntryInListingOrder) {
  // The extension matches in any case, and a folder with a matching name ("old.txt") counts as an
  // entry too.
  const std::set<std::string> matching = {"items.txt", "a.b.txt", "NAME.TXT",
                                          "Mixed.TxT", ".x.txt",  "old.txt"};
  for (const char* name : {"items.txt", "a.b.txt", "NAME.TXT", "Mixed.TxT", ".x.txt"})
    WriteBytes(Texts() + name, "a\tb\r\n");
  fs::create_directory(Texts() + "old.txt");
  // Near misses: no dot before "txt", or something after it.
  for (const char* name : {"readme.md", "txt", "atxt", "b.txt.bak", "c.txtx", "d_txt"})
    WriteBytes(Texts() + name, "");

  // The listing is taken before the call, so Files.list is not in it yet. Only the last extension
  // is cut: "a.b.txt" gives the base "a.b", and ".x.txt" gives ".x".
  std::string expected;
  for (const std::string& name : ListingOrder()) {
    if (!matching.count(name)) continue;
    const std::string base = name.substr(0, name.rfind('.'));
    expected += base + "\t" + base + "\t" + name + "\r\n";
  }
  ASSERT_TRUE(CreateFilesList(Texts()));
  EXPECT_EQ(ReadBytes(ListPath()), expected);

  // Read back: one section per entry, Label and Name the base name; the folder fails to read.
  TTLarray sections;
  // Index -1 reads the file as the section list; an index from 0 up fills the entries of that
  // section.
  ReadLines(sections, ListPath(), -1);
  ASSERT_EQ(sections.size(), matching.size());
  for (size_t j = 0; j < sections.size(); ++j) {
    const TTLlist& s = sections[j];
    SCOPED_TRACE(s.FileName);
    EXPECT_TRUE(matching.count(s.FileName));
    EXPECT_EQ(s.Label, s.FileName.substr(0, s.FileName.rfind('.')));
    EXPECT_EQ(s.Name, s.Label);
    EXPECT_EQ(s.Extra, "");
    // The listed folder raises code 5 when it is read as a section, while the other files give
    // their single entry.
    if (s.FileName == "old.txt") {
      EXPECT_EQ(ThrowsIoCode([&] {
                  ReadLines(sections, SectionFilePath(Texts(), s.FileName), static_cast<int>(j));
                }),
                5);
    } else {
      ReadLines(sections, SectionFilePath(Texts(), s.FileName), static_cast<int>(j));
      EXPECT_EQ(s.Items, (std::vector<TTLitem>{{"a", "b", "", s.Name}}));
    }
  }
}

TEST_F(CreateFilesListTest, WritesNamesInWindows1250) {
  // The literal is split because a hex escape takes every hex digit that follows: "\xf8edm" would
  // swallow the "ed".
  const std::string czech =
      "Kouzla a p\xf8"
      "edm\xecty";  // "Kouzla a předměty"
  const std::map<std::string, std::string> lines = {
      {"Kouzla a předměty.txt", czech + "\t" + czech + "\t" + czech + ".txt\r\n"},
      {"日本.txt", "??\t??\t??.txt\r\n"},  // not in the code page
  };
  std::string expected;
  for (const auto& [name, line] : lines) WriteBytes(Texts() + name, "");
  // The map's at() throws on a name that is not expected, so a stray entry in the folder cannot
  // pass unnoticed.
  for (const std::string& name : ListingOrder()) expected += lines.at(name);
  ASSERT_TRUE(CreateFilesList(Texts()));
  EXPECT_EQ(ReadBytes(ListPath()), expected);
}

TEST_F(CreateFilesListTest, WritesNamesThatAreNotUtf8AsTheyAreAndReopensThem) {
  // Windows-1250 names, as a share mounted without conversion shows them.
  const std::string czech = "\xe8\xed\x73la";        // "čísla"
  const std::string both = "P\xf8\xed\x62\xec\x68";  // "Příběh"
  WriteBytes(Texts() + czech + ".txt", "One\tJedna\r\n");
  WriteBytes(Texts() + both + ".txt", "Tale\tP\xf8\xed\x62\xec\x68\r\n");
  WriteBytes(Texts() + "Příběh.txt",
             "Story\tPov\xed"
             "dka\r\n");  // its UTF-8 twin comes first
  ASSERT_TRUE(CreateFilesList(Texts()));
  // Two different files end up with the same line: the UTF-8 name converts to the very bytes that
  // the other name already has.
  std::map<std::string, std::string> expected = {
      {czech + ".txt", czech + "\t" + czech + "\t" + czech + ".txt\r\n"},
      {both + ".txt", both + "\t" + both + "\t" + both + ".txt\r\n"},
      {"Příběh.txt", both + "\t" + both + "\t" + both + ".txt\r\n"},
  };
  std::string list;
  // Here the listing is taken after the call, so Files.list is in it and must be skipped before
  // at(), which would throw.
  for (const std::string& name : ListingOrder())
    if (name != "Files.list") list += expected.at(name);
  EXPECT_EQ(ReadBytes(ListPath()), list);

  TTLarray sections;
  ReadLines(sections, ListPath(), -1);
  ASSERT_EQ(sections.size(), 3u);
  std::map<std::string, std::vector<std::string>> read;
  for (size_t j = 0; j < sections.size(); ++j) {
    ReadLines(sections, SectionFilePath(Texts(), sections[j].FileName), static_cast<int>(j));
    for (const TTLitem& item : sections[j].Items) read[sections[j].FileName].push_back(item.Orig);
  }
  EXPECT_EQ(read[czech + ".txt"], (std::vector<std::string>{"One"}));
  // Both lines carry the same FileName bytes and both open the UTF-8 file, so "Story" is read
  // twice and "Tale" not at all.
  EXPECT_EQ(read[both + ".txt"], (std::vector<std::string>{"Story", "Story"}));
}

TEST_F(CreateFilesListTest, NothingMatchingWritesNothing) {
  WriteBytes(Texts() + "readme.md", "");
  fs::create_directory(Texts() + "sub");
  WriteBytes(Texts() + "sub/inner.txt", "");  // the listing does not go into folders
  EXPECT_FALSE(CreateFilesList(Texts()));
  // The whole folder is compared, so neither a list nor a temporary file may have appeared.
  EXPECT_EQ(Names(), (std::set<std::string>{"readme.md", "sub"}));
}

TEST_F(CreateFilesListTest, NoTextsFolderWritesNothing) {
  // A missing folder gives false and no exception, and the call must not create it.
  const std::string missing = Folder.Path + "/Missing/";
  EXPECT_FALSE(CreateFilesList(missing));
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(CreateFilesListTest, ReplacesAnOldListAndLeavesNoTemporaryFile) {
  WriteBytes(ListPath(), "old\told\told.txt\r\n");
  WriteBytes(Texts() + "new.txt", "");
  ASSERT_TRUE(CreateFilesList(Texts()));
  EXPECT_EQ(ReadBytes(ListPath()), "new\tnew\tnew.txt\r\n");
  EXPECT_EQ(Names(), (std::set<std::string>{"Files.list", "new.txt"}));
}

TEST_F(CreateFilesListTest, AFailedWriteLeavesTheOldList) {
  WriteBytes(ListPath(), "old\told\told.txt\r\n");
  WriteBytes(Texts() + "new.txt", "");
  for (TAtomicStep step : {TAtomicStep::Write, TAtomicStep::Sync, TAtomicStep::Rename}) {
    SCOPED_TRACE(static_cast<int>(step));
    // Armed anew for each step and destroyed at the end of the iteration, so one step's failure
    // does not carry over to the next.
    TFailAtomicSteps fail({step});
    EXPECT_THROW(CreateFilesList(Texts()), EInOutError);
    EXPECT_EQ(ReadBytes(ListPath()), "old\told\told.txt\r\n");
    // Whichever step fails, the old list keeps its bytes and no temporary file stays beside it.
    EXPECT_EQ(Names(), (std::set<std::string>{"Files.list", "new.txt"}));
  }
}

TEST_F(CreateFilesListTest, AListThatCannotBeWrittenRaises) {
  fs::create_directory(ListPath());  // a folder in the way
  WriteBytes(Texts() + "items.txt", "");
  EXPECT_EQ(ThrowsIoCode([&] { CreateFilesList(Texts()); }), 5);
  EXPECT_TRUE(fs::is_directory(ListPath()));
  // The failed replacement leaves the folder in place and cleans up its own temporary file.
  EXPECT_EQ(Names(), (std::set<std::string>{"Files.list", "items.txt"}));
}

}  // namespace
