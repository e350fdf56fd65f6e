#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "glossary_files/glossary_files.h"
#include "platform_core/in_out_error.h"
#include "support/temp_folder.h"
#include "support/throws.h"

namespace {

namespace fs = std::filesystem;

// The bytes of `text` in hexadecimal: ASCII, so that reading it back changes nothing.
std::string Hex(const std::string& text) {
  std::string hex;
  for (const char ch : text) {
    hex += "0123456789abcdef"[static_cast<unsigned char>(ch) >> 4];
    hex += "0123456789abcdef"[static_cast<unsigned char>(ch) & 15];
  }
  return hex;
}

// A Texts folder whose every file holds one entry: the file's own path below Texts, in
// hexadecimal.
class SectionFileLookupTest : public testing::Test {
 protected:
  SectionFileLookupTest() {
    fs::create_directory(Texts());
    for (const char* name : {"items.txt", "Aa.txt", "aa.txt", "BOTH.txt", "both.TXT",
                             "Kouzla/Příběh.txt", "Kouzla/Sub/Deep.txt", "kouzla.txt",
                             "\xe8"
                             "arody.txt",
                             "dva.txt", "Dva.txt"})
      Add(name);
    Add("\xe8\xed\x73la.txt");  // Windows-1250 "čísla.txt", as a share without conversion has it
    Add("čísla.txt");           // and the same name in UTF-8: that one is the converted name
  }

  std::string Texts() const { return Folder.Path + "/Texts/"; }

  void Add(const std::string& relative) {
    const std::string path = Texts() + relative;
    fs::create_directories(fs::path(path).parent_path());
    WriteBytes(path, Hex(relative) + "\t\r\n");
  }

  // The entry that reading FileName gives: the path of the file that was opened.
  std::string Opened(const std::string& fileName) {
    TTLarray sections = {TTLlist{"L", "N", fileName, "", {}}};
    ReadLines(sections, SectionFilePath(Texts(), fileName), 0);
    return sections[0].Items.size() == 1 ? sections[0].Items[0].Orig : "(no entry)";
  }

  TTempFolder Folder;
};

TEST_F(SectionFileLookupTest, FindsTheFileAsWindowsWould) {
  const std::pair<std::string, std::string> cases[] = {
      {"items.txt", "items.txt"},
      {"ITEMS.TXT", "items.txt"},
      {"Items.Txt", "items.txt"},
      {"items.txt.", "items.txt"},  // trailing dots and blanks do not count
      {"items.txt . ", "items.txt"},
      {"aa.txt", "aa.txt"},  // the exact name wins over the first in byte order
      {"AA.TXT", "Aa.txt"},  // of several case variants, the first in byte order
      {"aA.txt", "Aa.txt"},
      {"both.txt", "BOTH.txt"},
      {"dva.txt ", "dva.txt"},  // the same case wins after the blank is dropped
      {"kouzla\\p\xf8\xed\x62\xec\x68.txt", "Kouzla/Příběh.txt"},  // Windows-1250, any case
      {"KOUZLA\\P\xd8\xcd\x42\xcc\x48.TXT", "Kouzla/Příběh.txt"},  // Czech capitals too
      {"kouzla/sub/DEEP.txt", "Kouzla/Sub/Deep.txt"},
      {"KOUZLA.TXT", "kouzla.txt"},            // a file, not the folder of the same name
      {"Kouzla\\..\\items.txt", "items.txt"},  // ".." as before
      {"/items.txt", "items.txt"},             // an absolute name stays below Texts
      {"\xe8"
       "arody.txt",
       "\xe8"
       "arody.txt"},  // not converted: the unchanged bytes
      {"\xc8"
       "ARODY.TXT",
       "\xe8"
       "arody.txt"},                        // and their case variants
      {"\xe8\xed\x73la.txt", "čísla.txt"},  // the converted name comes first
  };
  for (const auto& [fileName, file] : cases) {
    SCOPED_TRACE(fileName);
    try {
      EXPECT_EQ(Opened(fileName), Hex(file));
    } catch (const EInOutError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST_F(SectionFileLookupTest, WhatIsNotThereStillFails) {
  const std::pair<std::string, int> cases[] = {
      {"none.txt", 2},        {"kouzla\\none.txt", 2},  // the folder is found, the file is not
      {"none\\items.txt", 3}, {"items.txt\\x.txt", 3}, {"Kouzla", 5},  // a folder
  };
  for (const auto& [fileName, code] : cases) {
    SCOPED_TRACE(fileName);
    EXPECT_EQ(ThrowsIoCode([this, &name = fileName] { Opened(name); }), code);
  }
}

}  // namespace
