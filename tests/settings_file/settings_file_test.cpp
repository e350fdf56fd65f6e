/*
 * Checks reading and saving of the settings against real files in temporary folders. Reading tests
 * write the ini bytes by hand and look at the resulting control states; saving tests compare the
 * whole file with expected bytes. Sample and kSampleFile hold the same settings as a record and as
 * text, which ties the two directions together in the round trips. The last tests make saving
 * difficult or impossible and check what is left in the file and its folder.
 */
#include "settings_file/settings_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform_core/atomic_file.h"
#include "support/temp_folder.h"
#include "support/throws.h"
#include "support/unprivileged_user.h"

namespace {

// A window of the design size centred on a 1920 x 1080 desktop.
// A window of the design size, 355 x 330, centred on a 1920 x 1080 desktop.
constexpr TRect kCentred{782, 375, 782 + 355, 375 + 330};

// The options part of a file the program saved with every option on and no sections.
const std::string kAllOptionsOn =
    "[Options]\r\nOrigSearch=1\r\nTranSearch=1\r\nFullTextSearch=1\r\nPasteFromClipboard=1\r\n"
    "CopyToClipboard=1\r\nTextFileCounts=1\r\n";

// GoogleTest builds a new fixture for each test, so each one starts with its own folder and no
// settings file in it.
class SettingsFileTest : public testing::Test {
 protected:
  // Everything a start reads back, as the window would: the options, then each named
  // section's state, then the query.
  TStoredSettings ReadBack(const std::vector<std::string>& names,
                           const TStoredSettings& current = {}, const TRect& window = kCentred) {
    // `current` supplies the value of an option whose key is missing or unreadable, and `window`
    // does the same for the bounds.
    TPlainSettingsControls controls(current, window);
    ApplyStoredSettings(Path, controls);
    TStoredSettings read = controls.State;
    const TSectionStates states(Path);
    // Sections are looked up by name, so a key in the file that is not asked for does not appear
    // in the result.
    for (const std::string& name : names) read.Sections.push_back({name, states.Read(name)});
    read.SearchedWord = ReadStoredQuery(Path);
    return read;
  }

  // Declared before Path, whose initialiser uses it.
  TTempFolder Dir;
  std::string Path = Dir / "trelvana.ini";
};

TEST(SettingsPathTest, AppendsIniToTheExecutablesPath) {
  EXPECT_EQ(SettingsPath("/opt/trelvana/trelvana"), "/opt/trelvana/trelvana.ini");
  // An extension is kept and ".ini" put after it; the dot in the folder's name makes no
  // difference.
  EXPECT_EQ(SettingsPath("/opt/a.b/trelvana.bin"), "/opt/a.b/trelvana.bin.ini");
}

TEST_F(SettingsFileTest, FirstStartGivesTheDesignStates) {
  const TStoredSettings read = ReadBack({"Sekce", "Jin\xE1"});
  TStoredSettings expected;
  expected.RestoreBounds = kCentred;
  expected.Sections = {{"Sekce", true}, {"Jin\xE1", true}};
  EXPECT_EQ(read, expected);
  // No file exists yet, so the options are the record's own defaults and the sections read as
  // checked.
  EXPECT_TRUE(read.SearchWhat1 && read.SearchWhat2 && read.SearchHow2 && !read.SearchHow1);
  EXPECT_TRUE(read.ClipConn1 && read.ClipConn2 && !read.Maximized);
  // A TRect holds left, top, right and bottom: 782 + 355 = 1137 and 375 + 330 = 705.
  EXPECT_EQ(read.RestoreBounds, (TRect{782, 375, 1137, 705}));
  EXPECT_EQ(read.OrigWidth, 130);
  EXPECT_EQ(read.TranWidth, 139);
  EXPECT_EQ(read.SectWidth, 66);
  EXPECT_EQ(read.SearchedWord, "");
  EXPECT_EQ(Dir.Names(), std::set<std::string>{});  // reading creates nothing
}

// The six option controls by the names of the checked ones ("What1 What2 How1 How2 Clip1
// Clip2"); the rest of the settings as designed.
TStoredSettings Checked(const std::string& names) {
  std::set<std::string> on;
  std::istringstream words(names);
  for (std::string word; words >> word;) on.insert(word);
  TStoredSettings s;
  // All six flags are set, so a name left out switches its option off even where the record starts
  // with it on: "What2 How1" means that both clipboard options are off.
  s.SearchWhat1 = on.contains("What1");
  s.SearchWhat2 = on.contains("What2");
  s.SearchHow1 = on.contains("How1");
  s.SearchHow2 = on.contains("How2");
  s.ClipConn1 = on.contains("Clip1");
  s.ClipConn2 = on.contains("Clip2");
  return s;
}

struct TOptionCase {
  const char* What;
  std::string Options;  // lines of [Options]
  const char* Before;   // the checked controls before the read
  const char* After;    // and after it
};

TEST_F(SettingsFileTest, AppliesTheOptionsInOrderWithTheControlsReacting) {
  const char* design = "What1 What2 How2 Clip1 Clip2";
  // At least one search place stays checked. With both keys 0, OrigSearch unchecks What1 while
  // What2 is still on; TranSearch then unchecks What2, which checks What1 again, so What1 is left.
  // How1 and How2 are one choice: FullTextSearch=0 gives How1 and 1 gives How2. A value that is no
  // number leaves the current state, so an empty TranSearch keeps What2 off where it was off
  // before.
  const TOptionCase cases[] = {
      {"no keys", "", design, design},
      {"both places off", "OrigSearch=0\r\nTranSearch=0\r\n", design, "What1 How2 Clip1 Clip2"},
      {"source terms off", "OrigSearch=0\r\n", design, "What2 How2 Clip1 Clip2"},
      {"translations off", "TranSearch=0\r\n", design, "What1 How2 Clip1 Clip2"},
      {"prefix mode", "FullTextSearch=0\r\n", design, "What1 What2 How1 Clip1 Clip2"},
      {"contains mode", "FullTextSearch=1\r\n", "What1 What2 How1 Clip1 Clip2", design},
      {"a word is the default", "FullTextSearch=yes\r\n", design, design},
      {"TextFileCounts is never read", "TextFileCounts=0\r\n", design, design},
      {"clipboard off", "PasteFromClipboard=0\r\nCopyToClipboard=0\r\n", design,
       "What1 What2 How2"},
      {"2 and -1 are true", "OrigSearch=2\r\nTranSearch=-1\r\n", "What1 How2 Clip1 Clip2", design},
      {"words and nothing are the defaults", "OrigSearch=true\r\nTranSearch=\r\n",
       "What1 How2 Clip1 Clip2", "What1 How2 Clip1 Clip2"},
      {"hexadecimal zero", "OrigSearch=0x0\r\n", design, "What2 How2 Clip1 Clip2"},
      {"defaults are the current states", "", "What2 How1", "What2 How1"},
      // Unchecking SearchWhat1 checks SearchWhat2 at once, so TranSearch's default is then on.
      {"the rule reacts before the next read", "OrigSearch=0\r\n", "What1 How2 Clip1 Clip2",
       "What2 How2 Clip1 Clip2"},
      {"section keys do not matter", "Sekce=0\r\n", design, design},
  };
  for (const TOptionCase& c : cases) {
    SCOPED_TRACE(c.What);
    WriteBytes(Path, "[Options]\r\n" + c.Options);
    // New controls for each case, since a missing key keeps the state it finds and would otherwise
    // carry over from the case before.
    TPlainSettingsControls controls(Checked(c.Before), kCentred);
    ApplyStoredSettings(Path, controls);
    const TStoredSettings& s = controls.State;
    const TStoredSettings expected = Checked(c.After);
    // Compared one by one because Checked sets the options only and not the window's bounds.
    EXPECT_EQ(s.SearchWhat1, expected.SearchWhat1);
    EXPECT_EQ(s.SearchWhat2, expected.SearchWhat2);
    EXPECT_EQ(s.SearchHow1, expected.SearchHow1);
    EXPECT_EQ(s.SearchHow2, expected.SearchHow2);
    EXPECT_EQ(s.ClipConn1, expected.ClipConn1);
    EXPECT_EQ(s.ClipConn2, expected.ClipConn2);
  }
}

TEST_F(SettingsFileTest, AppliesTheGeometry) {
  struct Case {
    const char* What;
    std::string Restore;  // lines of [Restore]
    TRect Bounds;
    bool Maximized;
    int Orig, Tran, Sect;
  };
  // The file stores a width and a height, while Bounds holds the right and bottom edges.
  // Width=0x1F4 is 500, so the right edge is 782 + 500 = 1282; Left=-5000 with the window's own
  // width of 355 ends at -4645. "$10" is hexadecimal too and gives 16. "12 px" is refused as a
  // whole and not read as 12. In the wrapping case INT_MAX + 1 is INT_MIN, so adding 10 ends at
  // INT_MIN + 9.
  const Case cases[] = {
      {"no keys", "", kCentred, false, 130, 139, 66},
      {"all bounds",
       "Left=10\r\nTop=20\r\nWidth=300\r\nHeight=200\r\n",
       {10, 20, 310, 220},
       false,
       130,
       139,
       66},
      {"width only", "Width=0x1F4\r\n", {782, 375, 1282, 705}, false, 130, 139, 66},
      {"off screen, unchecked",
       "Left=-5000\r\nTop=-20\r\n",
       {-5000, -20, -4645, 310},
       false,
       130,
       139,
       66},
      {"a bad integer is the default", "Left=12 px\r\nHeight=\r\n", kCentred, false, 130, 139, 66},
      {"wraps as 32-bit integers",
       "Left=2147483647\r\nWidth=10\r\n",
       {INT_MAX, 375, INT_MIN + 9, 705},
       false,
       130,
       139,
       66},
      {"maximised", "Maximized=1\r\n", kCentred, true, 130, 139, 66},
      {"not maximised", "Maximized=0\r\n", kCentred, false, 130, 139, 66},
      {"a word is not maximised", "Maximized=yes\r\n", kCentred, false, 130, 139, 66},
      {"column widths", "OrigWidth=200\r\nTranWidth=$10\r\nSectWidth=abc\r\n", kCentred, false, 200,
       16, 66},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    WriteBytes(Path, "[Restore]\r\n" + c.Restore);
    TPlainSettingsControls controls(TStoredSettings{}, kCentred);
    ApplyStoredSettings(Path, controls);
    EXPECT_EQ(controls.State.RestoreBounds, c.Bounds);
    EXPECT_EQ(controls.State.Maximized, c.Maximized);
    EXPECT_EQ(controls.State.OrigWidth, c.Orig);
    EXPECT_EQ(controls.State.TranWidth, c.Tran);
    EXPECT_EQ(controls.State.SectWidth, c.Sect);
  }
}

TEST_F(SettingsFileTest, ReadsSectionStatesAndTheQuery) {
  // \x65 is the letter e, written as an escape because a plain e would be taken as one more hex
  // digit of \xF8.
  WriteBytes(Path,
             "[Options]\r\nOff=0\r\nOn=1\r\nTwo=2\r\nWord=yes\r\nSEKCE \xC8=0\r\n"
             "[Restore]\r\nSearchedWord=  \"p\xF8\x65klad \" \r\n");
  const TSectionStates states(Path);
  // Names are matched without regard to case, also above 127: "sekce \xE8" finds the key with
  // \xC8. Of these values only 0 unchecks a section; a word or a missing key reads as checked.
  const std::pair<std::string, bool> cases[] = {
      {"Off", false}, {"off", false}, {"On", true},          {"Two", true},
      {"Word", true}, {"None", true}, {"sekce \xE8", false},
  };
  for (const auto& [name, state] : cases) {
    SCOPED_TRACE(name);
    EXPECT_EQ(states.Read(name), state);
  }
  // The blanks around the value and the pair of quotes are removed, but the space inside the
  // quotes stays.
  EXPECT_EQ(ReadStoredQuery(Path), "p\xF8\x65klad ");

  WriteBytes(Path, "[Restore]\r\nSearchedWord=" + std::string(3000, 'q') + "\r\n");
  // A stored query longer than 2047 bytes is cut to that length when it is read.
  EXPECT_EQ(ReadStoredQuery(Path), std::string(2047, 'q'));
}

// Mixes states that differ from the defaults with some that equal them, and sets the two flags of
// each pair apart, so swapped keys show up. The bounds start at a negative left edge and give the
// width 390 - (-10) = 400 and the height 520 - 20 = 500 seen in the saved text.
TStoredSettings Sample() {
  TStoredSettings s;
  s.SearchWhat1 = true;
  s.SearchWhat2 = false;
  s.SearchHow1 = true;
  s.SearchHow2 = false;
  s.ClipConn1 = false;
  s.ClipConn2 = true;
  s.RestoreBounds = {-10, 20, 390, 520};
  s.Maximized = true;
  s.OrigWidth = 140;
  s.TranWidth = 150;
  s.SectWidth = 60;
  s.SearchedWord = "\xE8\x65sk\xFD hr\xE1\xE8";
  s.Sections = {{"Hlavn\xED", true}, {"Dialogy", false}, {"P\xF8\xEDkazy", true}};
  return s;
}

const std::string kSampleFile =
    "[Options]\r\nOrigSearch=1\r\nTranSearch=0\r\nFullTextSearch=0\r\nPasteFromClipboard=0\r\n"
    "CopyToClipboard=1\r\nTextFileCounts=0\r\nHlavn\xED=1\r\nDialogy=0\r\nP\xF8\xEDkazy=1\r\n"
    "[Restore]\r\nMaximized=1\r\nLeft=-10\r\nTop=20\r\nWidth=400\r\nHeight=500\r\n"
    "OrigWidth=140\r\nTranWidth=150\r\nSectWidth=60\r\nSearchedWord=\xE8\x65sk\xFD hr\xE1\xE8\r\n";

TEST_F(SettingsFileTest, SavesEveryKeyInOrder) {
  SaveSettings(Path, Sample());
  EXPECT_EQ(ReadBytes(Path), kSampleFile);
  // Nothing used while writing may stay behind in the folder.
  EXPECT_EQ(Dir.Names(), std::set<std::string>{"trelvana.ini"});
}

TEST_F(SettingsFileTest, ASavedFileReadsBackAndSavesAgainByteForByte) {
  const std::vector<std::string> names = {"Hlavn\xED", "Dialogy", "P\xF8\xEDkazy"};
  SaveSettings(Path, Sample());
  const std::string saved = ReadBytes(Path);
  const TStoredSettings read = ReadBack(names);
  EXPECT_EQ(read, Sample());
  SaveSettings(Path, read);
  EXPECT_EQ(ReadBytes(Path), saved);

  // The design states of a first start, saved and saved again.
  std::remove(Path.c_str());
  // With the file removed, this reads the defaults again, as a first start does.
  const TStoredSettings first = ReadBack(names);
  SaveSettings(Path, first);
  const std::string firstFile = ReadBytes(Path);
  EXPECT_EQ(firstFile.substr(0, kAllOptionsOn.size()), kAllOptionsOn);
  // The tiny window is only a fallback for missing bounds. If the save had left one out, the value
  // would come from here and the bytes below would differ.
  SaveSettings(Path, ReadBack(names, {}, {0, 0, 1, 1}));
  EXPECT_EQ(ReadBytes(Path), firstFile);
}

TEST_F(SettingsFileTest, ReplacesItsOwnSectionsAndKeepsTheRest) {
  WriteBytes(Path,
             "; my notes\r\n[Options]\r\nOrigSearch=0\r\n; keep me\r\nGone section=0\r\n"
             "Unknown=5\r\n[Other]\r\nx=1 ; y\r\n\r\n[Restore]\r\nLeft=1\r\nJunk=2\r\n"
             "; restore note\r\n");
  SaveSettings(Path, Sample());
  // Every key of [Options] and [Restore] goes, unknown ones and those of sections no longer listed
  // included, but comment lines inside them stay. Other sections are kept as they are, with their
  // blank lines, and the newly written sections follow after all kept text.
  const std::string kept =
      "; my notes\r\n; keep me\r\n[Other]\r\nx=1 ; y\r\n\r\n; restore note\r\n";
  EXPECT_EQ(ReadBytes(Path), kept + kSampleFile);

  // Saving what was read gives the same file again.
  SaveSettings(Path, ReadBack({"Hlavn\xED", "Dialogy", "P\xF8\xEDkazy"}));
  EXPECT_EQ(ReadBytes(Path), kept + kSampleFile);
}

TEST_F(SettingsFileTest, SectionsShareKeysWithOptionsAndEachOther) {
  TStoredSettings s;
  s.Sections = {{"OrigSearch", false}, {"A", true}, {"a", false}, {"B c", false}};
  SaveSettings(Path, s);
  const std::string file = ReadBytes(Path);
  // A section called OrigSearch uses the option's key: the line keeps its place among the options
  // but holds the section's 0. "A" and "a" are one key as well, written once in the first spelling
  // with the last value.
  EXPECT_EQ(file.substr(0, file.find("[Restore]")),
            "[Options]\r\nOrigSearch=0\r\nTranSearch=1\r\nFullTextSearch=1\r\n"
            "PasteFromClipboard=1\r\nCopyToClipboard=1\r\nTextFileCounts=1\r\nA=0\r\nB c=0\r\n");
  const TStoredSettings read = ReadBack({"OrigSearch", "A", "a", "B c"});
  EXPECT_FALSE(read.SearchWhat1);  // the option reads the section's state
  EXPECT_TRUE(read.SearchWhat2);
  // "A" was saved as checked and comes back unchecked, because "a" wrote to the same key after it.
  EXPECT_EQ(read.Sections, (std::vector<TSectionCheck>{
                               {"OrigSearch", false}, {"A", false}, {"a", false}, {"B c", false}}));
}

// Such a Name would be written as a header, a comment or another key, which the next erase
// keeps or misreads, so the file would grow at every save; it gets no key and reads as checked.
TEST_F(SettingsFileTest, NamesThatWouldNotReadBackGetNoKey) {
  const std::vector<std::string> odd = {"",      "[Restore]", "[x",  ";note", "a=b",
                                        " lead", "trail ",    "\tt", "a\rb"};
  TStoredSettings s;
  for (const std::string& name : odd) s.Sections.push_back({name, false});
  // Brackets, a semicolon or spaces further inside a name do not cost it its key.
  s.Sections.push_back({"Plain [x] ;y", false});
  SaveSettings(Path, s);
  const std::string file = ReadBytes(Path);
  EXPECT_EQ(file.substr(0, file.find("[Restore]")), kAllOptionsOn + "Plain [x] ;y=0\r\n");
  for (const std::string& name : odd) {
    SCOPED_TRACE(testing::PrintToString(name));
    // Each was saved as unchecked, so reading it as checked shows that no key was written for it.
    EXPECT_TRUE(TSectionStates(Path).Read(name));
  }
  EXPECT_FALSE(TSectionStates(Path).Read("Plain [x] ;y"));
  SaveSettings(Path, s);
  // An unchanged file after the second save shows that the first one wrote no line that the erase
  // fails to remove.
  EXPECT_EQ(ReadBytes(Path), file);

  // Even a key of that name that is in the file is not read.
  WriteBytes(Path, "[Options]\r\n=0\r\n[x=0\r\n");
  // If the name were looked up, the line "=0" would make this false.
  EXPECT_TRUE(TSectionStates(Path).Read(""));
  EXPECT_TRUE(TSectionStates(Path).Read("[x"));
}

TEST_F(SettingsFileTest, ValuesAreCutAtTheirFirstLineEnd) {
  // Written in full, the first query would add another [Options] header and an OrigSearch=0 line
  // to the file.
  const std::pair<std::string, std::string> cases[] = {
      {"word\r\n[Options]\r\nOrigSearch=0\r\n", "word"},
      {"a\rb", "a"},
      {"\nOrigSearch=0", ""},
      {"tab\tinside", "tab\tinside"},
  };
  for (const auto& [query, stored] : cases) {
    SCOPED_TRACE(testing::PrintToString(query));
    TStoredSettings s;
    s.SearchedWord = query;
    SaveSettings(Path, s);
    const std::string file = ReadBytes(Path);
    // SearchedWord is the last key written, so the text from there to the end of the file has to
    // be this single line.
    EXPECT_EQ(file.substr(file.find("SearchedWord=")), "SearchedWord=" + stored + "\r\n");
    EXPECT_EQ(ReadStoredQuery(Path), stored);
    // The option is still on, so no part of the query was read as a key.
    EXPECT_TRUE(ReadBack({}).SearchWhat1);
  }
}

TEST_F(SettingsFileTest, MixedLineEndsAtAnErasedSectionLeaveNoBlankLine) {
  // A lone CR and a lone LF both end a line here. The empty line belongs to the erased [Options]
  // and goes with it, while the note keeps its own LF and is not changed to CR LF.
  WriteBytes(Path, "[Restore]\rLeft=1\r[Options]\nOrigSearch=0\n\n; note\n");
  SaveSettings(Path, Sample());
  EXPECT_EQ(ReadBytes(Path), "; note\n" + kSampleFile);
}

TEST_F(SettingsFileTest, ALinkedFileIsUpdatedWhereItLies) {
  TTempFolder elsewhere;
  WriteBytes(elsewhere / "mine.ini", "; kept\r\n");
  std::filesystem::create_symlink(elsewhere / "mine.ini", Path);
  SaveSettings(Path, Sample());
  // Renaming a new file over Path would replace the link itself with a plain file and leave the
  // linked one as it was.
  EXPECT_TRUE(std::filesystem::is_symlink(Path));
  EXPECT_EQ(ReadBytes(elsewhere / "mine.ini"), "; kept\r\n" + kSampleFile);
  EXPECT_EQ(elsewhere.Names(), std::set<std::string>{"mine.ini"});
}

// Root ignores permissions, so this runs as an unprivileged user.
TEST(SettingsFilePermissionTest, ReadOnlyFileIsKeptAndUnwritableFolderIsNoObstacle) {
  RUN_AS_UNPRIVILEGED_USER();
  TTempFolder dir;
  const std::string path = dir / "trelvana.ini";
  WriteBytes(path, "[Options]\r\nOrigSearch=0\r\n");
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  // Replacing a file by renaming needs write permission on the folder only, which this user has,
  // so the refusal must come from the file's own read-only mode.
  EXPECT_EQ(ThrowsMessage<EIniFileException>([&] { SaveSettings(path, Sample()); }),
            "Unable to write to " + path);
  EXPECT_EQ(ReadBytes(path), "[Options]\r\nOrigSearch=0\r\n");

  // The program in a folder the user cannot write, its settings file made writable.
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  ASSERT_EQ(chmod(dir.Path.c_str(), 0555), 0);
  // No new file can be created in a folder with mode 0555, so this save can succeed only by
  // writing into the existing file.
  SaveSettings(path, Sample());
  EXPECT_EQ(ReadBytes(path), kSampleFile);
  EXPECT_EQ(dir.Names(), std::set<std::string>{"trelvana.ini"});
  ASSERT_EQ(chmod(dir.Path.c_str(), 0755), 0);  // so the folder can be removed
}

TEST_F(SettingsFileTest, AFailedSaveRaisesAndKeepsTheFile) {
  WriteBytes(Path, kSampleFile);
  TStoredSettings s;
  // Returning true makes that step fail, here the one that would put the new content in place. The
  // settings in s differ from the file's, so a partial or completed write would show in the bytes
  // compared below.
  SetAtomicFileFaultHook([](TAtomicStep step) { return step == TAtomicStep::Rename; });
  EXPECT_EQ(ThrowsMessage<EIniFileException>([&] { SaveSettings(Path, s); }),
            "Unable to write to " + Path);
  // Cleared before the next save, which has to fail because of its missing folder and not through
  // the hook.
  SetAtomicFileFaultHook(nullptr);
  EXPECT_EQ(ReadBytes(Path), kSampleFile);
  EXPECT_EQ(Dir.Names(), std::set<std::string>{"trelvana.ini"});

  // The folder "gone" does not exist, and saving does not create it.
  const std::string missing = Dir / "gone/trelvana.ini";
  EXPECT_THROW(SaveSettings(missing, s), EIniFileException);
}

}  // namespace
