/*
 * Tests how the program chooses its glossary and settings folders, fills them at the first start
 * and describes them to the user. TLayout builds a small prefix in a temporary folder and yields a
 * TFolderEnvironment, which a test may alter before LocateProgramFolder turns it into folders and
 * a mode. PrepareProgramFolder then creates and copies what is needed, while LookupProgramFolder
 * only says where to read. Checks that need another user or a private mount run in a forked child
 * and report through its exit status.
 */
#include "program_folder/program_folder.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "program_folder/info_options.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A prefix with bin/trelvana, and with share/trelvana/Texts holding a sample when installed.
struct TLayout {
  // Must stay declared before Exe, whose initializer uses it.
  TTempFolder Root;
  std::string Exe = Root / "usr/bin/trelvana";

  // An empty Texts folder beside the executable is enough for the portable layout, so
  // portableTexts puts no files in it.
  explicit TLayout(bool installed, bool portableTexts = false) {
    fs::create_directories(Root / "usr/bin");
    WriteBytes(Exe, "");
    if (installed) {
      fs::create_directories(Root / "usr/share/trelvana/Texts");
      WriteBytes(Root / "usr/share/trelvana/Texts/Files.list", "a\tA\ta.txt\r\n");
      WriteBytes(Root / "usr/share/trelvana/Texts/a.txt", "Horse\tKůň\r\n");
    }
    if (portableTexts) fs::create_directories(Root / "usr/bin/Texts");
  }

  // The cwd and home folders are only named, not created, so tests can tell from their existence
  // whether the code made anything there. The TRELVANA_HOME and XDG fields keep their defaults.
  TFolderEnvironment Env() const {
    TFolderEnvironment env;
    env.ExePath = Exe;
    env.CurrentFolder = Root / "cwd";
    env.Home = Root / "home";
    return env;
  }
};

// Runs `check` as the unprivileged user "nobody" when this is root, which ignores permissions;
// its result. The folders it uses must be reachable by that user.
bool AsUnprivileged(const std::function<bool()>& check) {
  // Without root the permissions already apply, so the check runs in this process and its failures
  // are recorded directly.
  if (geteuid() != 0) return check();
  const pid_t child = fork();
  if (child == 0) {
    // The group goes first: once the user id is given up, the process may no longer change its
    // group.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    // Failures recorded in the child do not reach the parent's test result; only this exit status
    // does.
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child killed by a signal counts as a failed check, as does exit 2 from a failed change of
  // user.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(LocateProgramFolder, DecidesByLayout) {
  struct TCase {
    const char* name;
    bool installed, portableTexts;
    // Changes the environment after the layout's defaults are set; `none` keeps them.
    std::function<void(TFolderEnvironment&)> setEnv;
    TFolderMode mode;
    std::string folder, ini;  // relative to the layout's root
  };
  const auto none = [](TFolderEnvironment&) {};
  // The order of precedence shows in the results: TRELVANA_HOME wins over an installed layout,
  // Texts beside the executable does too, and portable is what remains when nothing is installed.
  // The value "mine/" is joined to the current folder and gives "cwd/mine/" with a single slash at
  // the end.
  const TCase cases[] = {
      {"Texts beside the executable wins over an installed layout", true, true, none,
       TFolderMode::Portable, "usr/bin/", "usr/bin/trelvana.ini"},
      {"no Texts and nothing installed: portable", false, false, none, TFolderMode::Portable,
       "usr/bin/", "usr/bin/trelvana.ini"},
      {"installed, XDG variables unset", true, false, none, TFolderMode::Installed,
       "home/.local/share/trelvana/", "home/.config/trelvana/trelvana.ini"},
      {"installed, relative XDG variables are ignored", true, false,
       [](TFolderEnvironment& e) {
         // Relative values are dropped, not joined to the current folder, so the result equals
         // that of the unset variables.
         e.XdgDataHome = "data";
         e.XdgConfigHome = "conf";
       },
       TFolderMode::Installed, "home/.local/share/trelvana/", "home/.config/trelvana/trelvana.ini"},
      {"TRELVANA_HOME relative to the current folder", true, false,
       [](TFolderEnvironment& e) { e.TrelvanaHome = "mine/"; }, TFolderMode::Home, "cwd/mine/",
       "cwd/mine/trelvana.ini"},
      {"an empty TRELVANA_HOME is unset", false, false,
       [](TFolderEnvironment& e) { e.TrelvanaHome = ""; }, TFolderMode::Portable, "usr/bin/",
       "usr/bin/trelvana.ini"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new layout for each case, so PrepareProgramFolder below sees a first start every time.
    const TLayout layout(c.installed, c.portableTexts);
    TFolderEnvironment env = layout.Env();
    c.setEnv(env);
    const TProgramFolder folder = LocateProgramFolder(env);
    EXPECT_EQ(folder.Mode, c.mode);
    EXPECT_EQ(folder.ProgramFolder, layout.Root / c.folder);
    EXPECT_EQ(folder.IniPath, layout.Root / c.ini);
    // The comparison yields 1 or 0: an installed layout gives exactly one notice at its first
    // start, the other modes none.
    EXPECT_EQ(PrepareProgramFolder(folder).Notices.size(), c.mode == TFolderMode::Installed);
  }
}

TEST(LocateProgramFolder, AbsoluteVariablesNameTheFolders) {
  const TLayout layout(true);
  TFolderEnvironment env = layout.Env();
  // One value ends in a slash and the other does not; both must give paths with single slashes.
  env.XdgDataHome = layout.Root / "d/";
  env.XdgConfigHome = layout.Root / "c";
  TProgramFolder folder = LocateProgramFolder(env);
  EXPECT_EQ(folder.ProgramFolder, layout.Root / "d/trelvana/");
  EXPECT_EQ(folder.IniPath, layout.Root / "c/trelvana/trelvana.ini");
  EXPECT_EQ(folder.SampleTexts, layout.Root / "usr/share/trelvana/Texts/");

  // Both XDG variables are still set and the layout is still installed, so this shows that
  // TRELVANA_HOME overrides them. The folder is only compared as text; nothing is prepared there.
  env.TrelvanaHome = "/srv/glossary";
  folder = LocateProgramFolder(env);
  EXPECT_EQ(folder.Mode, TFolderMode::Home);
  EXPECT_EQ(folder.ProgramFolder, "/srv/glossary/");
  EXPECT_EQ(folder.IniPath, "/srv/glossary/trelvana.ini");
}

TEST(PrepareProgramFolder, FirstStartCopiesTheSampleOnce) {
  const TLayout layout(true);
  const TProgramFolder folder = LocateProgramFolder(layout.Env());
  const std::string texts = layout.Root / "home/.local/share/trelvana/Texts";

  const TPreparedFolder first = PrepareProgramFolder(folder);
  EXPECT_TRUE(first.CanStart);
  ASSERT_EQ(first.Notices.size(), 1u);
  EXPECT_FALSE(first.Notices[0].Error);
  // The line breaks on both sides require the path to stand on a line of its own in the box.
  EXPECT_NE(first.Notices[0].Text.find("\n" + texts + "\n"), std::string::npos);
  EXPECT_NE(first.Notices[0].Text.find(folder.IniPath), std::string::npos);
  EXPECT_EQ(ReadBytes(texts + "/a.txt"), "Horse\tKůň\r\n");
  EXPECT_EQ(ReadBytes(texts + "/Files.list"), "a\tA\ta.txt\r\n");
  // The settings folder is created for its owner alone, mode 0700.
  EXPECT_EQ(fs::status(layout.Root / "home/.config/trelvana").permissions(), fs::perms::owner_all);
  // Nothing but the glossary is left beside it.
  EXPECT_EQ(fs::directory_iterator(layout.Root / "home/.local/share/trelvana")->path(), texts);

  // The user's own changes stay, also over a reinstalled, changed sample; no box at the next
  // start.
  WriteBytes(texts + "/a.txt", "Horse\tOř\r\n");
  // Both copies now differ from the first sample and from each other, so the final check can tell
  // a kept file from a recopied one.
  WriteBytes(layout.Root / "usr/share/trelvana/Texts/a.txt", "Horse\tKobyla\r\n");
  const TPreparedFolder second = PrepareProgramFolder(folder);
  EXPECT_TRUE(second.CanStart);
  EXPECT_TRUE(second.Notices.empty());
  EXPECT_EQ(ReadBytes(texts + "/a.txt"), "Horse\tOř\r\n");
}

// The sample goes only into a glossary folder without its Files.list, beside the files there;
// a folder with its list is the user's and stays byte for byte.
TEST(CopySampleGlossary, NeverOverwritesTheUsersFiles) {
  TTempFolder root;
  const std::string sample = root / "sample";
  fs::create_directories(sample + "/sub");
  // The second entry lies in a subfolder, so a copy that does not descend into folders fails the
  // checks below.
  WriteBytes(sample + "/Files.list", "a\tA\ta.txt\r\nb\tB\tsub/b.txt\r\n");
  WriteBytes(sample + "/a.txt", "Horse\tKůň\r\n");
  WriteBytes(sample + "/sub/b.txt", "Sword\tMeč\r\n");
  struct TCase {
    const char* name;
    // Runs on a path that does not exist; a case that needs the folder has to create it.
    std::function<void(const std::string&)> before;  // the glossary folder before the copy
    std::string list, a, b;                          // what the three files hold after it
  };
  const std::string list = ReadBytes(sample + "/Files.list");
  const TCase cases[] = {
      {"no folder: the whole sample", [](const std::string&) {}, list, "Horse\tKůň\r\n",
       "Sword\tMeč\r\n"},
      {"a folder without Files.list: the sample around the user's file",
       [](const std::string& texts) {
         fs::create_directories(texts);
         WriteBytes(texts + "/a.txt", "Horse\tOř\r\n");
       },
       list, "Horse\tOř\r\n", "Sword\tMeč\r\n"},
      {"a folder with its Files.list: nothing copied",
       [](const std::string& texts) {
         fs::create_directories(texts);
         WriteBytes(texts + "/Files.list", "mine\r\n");
       },
       "mine\r\n", "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string texts = root / "Texts";
    // The cases share one path, so what the previous case left must go first. For the first case
    // there is nothing to remove, which is no error.
    fs::remove_all(texts);
    c.before(texts);
    // The sample folder is passed with a trailing slash here and without one in the last check of
    // this test.
    ASSERT_EQ(CopySampleGlossary(sample + "/", texts), 0);
    EXPECT_EQ(ReadBytes(texts + "/Files.list"), c.list);
    EXPECT_EQ(ReadBytes(texts + "/a.txt"), c.a);
    EXPECT_EQ(ReadBytes(texts + "/sub/b.txt"), c.b);
    // No temporary file is left beside them.
    for (const auto& entry : fs::recursive_directory_iterator(texts))
      EXPECT_EQ(entry.path().filename().string().find(".partial"), std::string::npos);
  }
  WriteBytes(root / "file", "");
  // The destination is a regular file, so no folder can be made there and the copy reports the
  // error number.
  EXPECT_EQ(CopySampleGlossary(sample, root / "file"), ENOTDIR);
}

// A glossary folder that lost its list (or was made empty by hand) gets the sample at the next
// start, around the user's files, with the box that says so.
TEST(PrepareProgramFolder, FillsAGlossaryFolderWithoutItsList) {
  const TLayout layout(true);
  const TProgramFolder folder = LocateProgramFolder(layout.Env());
  const std::string texts = layout.Root / "home/.local/share/trelvana/Texts";
  // The folder exists but has no Files.list. That missing list, not a missing folder, is what
  // makes the start copy the sample.
  fs::create_directories(texts);
  WriteBytes(texts + "/mine.txt", "Knight\tRytíř\r\n");
  const TPreparedFolder prepared = PrepareProgramFolder(folder);
  EXPECT_TRUE(prepared.CanStart);
  ASSERT_EQ(prepared.Notices.size(), 1u);
  // Looks for the words saying that the sample glossary was copied, so the user learns why new
  // files appeared.
  EXPECT_NE(prepared.Notices[0].Text.find("zkopíroval ukázkový slovník"), std::string::npos);
  EXPECT_EQ(ReadBytes(texts + "/Files.list"), "a\tA\ta.txt\r\n");
  EXPECT_EQ(ReadBytes(texts + "/mine.txt"), "Knight\tRytíř\r\n");
}

TEST(LookupProgramFolder, ReadsTheSampleInPlaceUntilTheFirstStart) {
  const TLayout installed(true);
  TFolderEnvironment env = installed.Env();
  const TProgramFolder folder = LocateProgramFolder(env);
  const std::string share = installed.Root / "usr/share/trelvana/";

  const TProgramFolder before = LookupProgramFolder(folder);
  // The user's folder has no glossary yet, so the texts are read from the installed share. The
  // settings path is the user's from the beginning.
  EXPECT_EQ(before.ProgramFolder, share);
  EXPECT_EQ(before.IniPath, folder.IniPath);
  // Asking created nothing under the home folder.
  EXPECT_FALSE(fs::exists(installed.Root / "home"));

  // Creates the user's glossary; from here on the same `folder` value is looked up as itself.
  ASSERT_TRUE(PrepareProgramFolder(folder).CanStart);
  EXPECT_EQ(LookupProgramFolder(folder).ProgramFolder, folder.ProgramFolder);

  // No home folder: the sample all the same; the other layouts are left as they are.
  env.Home.clear();
  // With no home and no XDG_DATA_HOME there is no place for a glossary of the user's own, yet a
  // lookup still works from the share.
  EXPECT_EQ(LookupProgramFolder(LocateProgramFolder(env)).ProgramFolder, share);
  const TLayout portable(false);
  const TProgramFolder own = LocateProgramFolder(portable.Env());
  EXPECT_EQ(LookupProgramFolder(own).ProgramFolder, own.ProgramFolder);
}

TEST(PrepareProgramFolder, MissingSampleGivesAnEmptyGlossaryFolder) {
  const TLayout layout(true);
  // Only Texts goes; share/trelvana itself stays, and the layout still counts as installed, as the
  // single notice below shows.
  fs::remove_all(layout.Root / "usr/share/trelvana/Texts");
  const TPreparedFolder prepared = PrepareProgramFolder(LocateProgramFolder(layout.Env()));
  EXPECT_TRUE(prepared.CanStart);
  ASSERT_EQ(prepared.Notices.size(), 1u);
  EXPECT_FALSE(prepared.Notices[0].Error);
  // The box must not speak of a sample, since none was copied.
  EXPECT_EQ(prepared.Notices[0].Text.find("ukázkový"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(layout.Root / "home/.local/share/trelvana/Texts"));
}

TEST(PrepareProgramFolder, PortableAndOwnFoldersAreLeftAlone) {
  const TLayout layout(true);
  TFolderEnvironment env = layout.Env();
  // Relative, so it means cwd/missing, which does not exist. The start is still allowed and the
  // folder is not created.
  env.TrelvanaHome = "missing";
  const TPreparedFolder prepared = PrepareProgramFolder(LocateProgramFolder(env));
  EXPECT_TRUE(prepared.CanStart);
  EXPECT_TRUE(prepared.Notices.empty());
  EXPECT_FALSE(fs::exists(layout.Root / "cwd/missing"));
  EXPECT_FALSE(fs::exists(layout.Root / "home"));
}

// Folders that cannot be used: a clear box naming the folder and the reason; only a glossary
// folder that cannot be had stops the program.
TEST(PrepareProgramFolder, UnusableFoldersAreReported) {
  struct TCase {
    const char* name;
    // Gets the root as well as the environment, because most cases must put a file or a locked
    // folder in the way first.
    std::function<void(const TTempFolder&, TFolderEnvironment&)> setUp;
    bool canStart;
    // A "%" stands for the temporary root, whose path is not known when the table is written.
    std::string expected;  // in the first notice, which is an error
    // Set for the cases that rely on folder permissions, which would not stop root.
    bool unprivileged = false;
  };
  // Cases that spoil only the settings folder expect the program to run on; those that spoil the
  // glossary folder, or leave no home for it, expect it to stop.
  const TCase cases[] = {
      {"XDG_CONFIG_HOME is a file",
       [](const TTempFolder& root, TFolderEnvironment& env) {
         WriteBytes(root / "file", "");
         env.XdgConfigHome = root / "file";
       },
       true, "pro nastavení\n%/file/trelvana\n(v cestě je soubor místo složky). Program poběží"},
      {"XDG_DATA_HOME is a file",
       [](const TTempFolder& root, TFolderEnvironment& env) {
         WriteBytes(root / "file", "");
         env.XdgDataHome = root / "file";
       },
       false,
       "ukázkový slovník do složky\n%/file/trelvana/Texts\n(v cestě je soubor místo složky)"},
      {"the glossary folder is a file",
       [](const TTempFolder& root, TFolderEnvironment& env) {
         env.XdgDataHome = root / "d";
         // The parent is fine here and only Texts is a file, so the failure comes at the glossary
         // folder itself and has a different message.
         fs::create_directories(root / "d/trelvana");
         WriteBytes(root / "d/trelvana/Texts", "");
       },
       false, "Nelze otevřít složku se soubory s překlady\n%/d/trelvana/Texts\n"},
      {"no home at all", [](const TTempFolder&, TFolderEnvironment& env) { env.Home = ""; }, false,
       "proměnná HOME není nastavena"},
      {"XDG_DATA_HOME not writable",
       [](const TTempFolder& root, TFolderEnvironment& env) {
         fs::create_directories(root / "ro");
         fs::permissions(root / "ro", fs::perms::owner_read | fs::perms::owner_exec |
                                          fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
         env.XdgDataHome = root / "ro";
         // The settings go to a usable folder, so the first notice can only be about the glossary.
         env.XdgConfigHome = root / "rw";
       },
       false, "%/ro/trelvana/Texts\n(chybí oprávnění k zápisu). Program se nyní ukončí.", true},
      {"XDG_CONFIG_HOME not writable",
       [](const TTempFolder& root, TFolderEnvironment& env) {
         // trelvana already exists and is read-only, so the failure is in using an existing
         // folder, unlike the case above, where it cannot be created.
         fs::create_directories(root / "ro/trelvana");
         fs::permissions(root / "ro/trelvana", fs::perms::owner_read | fs::perms::owner_exec |
                                                   fs::perms::others_read | fs::perms::others_exec);
         env.XdgConfigHome = root / "ro";
         env.XdgDataHome = root / "rw";
       },
       true, "pro nastavení\n%/ro/trelvana\n(chybí oprávnění k zápisu)", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TLayout layout(true);
    // Lets the unprivileged user of some cases enter the temporary root and create folders in it.
    fs::permissions(layout.Root.Path, fs::perms::all);
    TFolderEnvironment env = layout.Env();
    c.setUp(layout.Root, env);
    if (c.unprivileged && geteuid() == 0) {
      // Root makes this folder, so it must be handed to the user the check will run as; otherwise
      // the folder meant to work would fail too.
      fs::create_directories(layout.Root / "rw");
      ASSERT_EQ(chown((layout.Root / "rw").c_str(), 65534, 65534), 0);
    }
    std::string expected = c.expected;
    // Replaces the first "%" only, so an expected text may hold just one. For a root /tmp/x,
    // "%/file/trelvana" becomes "/tmp/x/file/trelvana".
    if (const size_t at = expected.find('%'); at != std::string::npos)
      expected.replace(at, 1, layout.Root.Path);
    // Located before any change of user, so the child tests only the preparing.
    const TProgramFolder folder = LocateProgramFolder(env);
    const auto check = [&] {
      const TPreparedFolder prepared = PrepareProgramFolder(folder);
      // Notices must be tested for emptiness before the first one is read.
      bool ok = prepared.CanStart == c.canStart && !prepared.Notices.empty() &&
                prepared.Notices[0].Error &&
                prepared.Notices[0].Text.find(expected) != std::string::npos;
      // Shows the actual boxes. In a child this only prints them; the test fails through the
      // returned value.
      if (!ok)
        for (const TFolderNotice& n : prepared.Notices) ADD_FAILURE() << "notice: " << n.Text;
      return ok;
    };
    EXPECT_TRUE(c.unprivileged ? AsUnprivileged(check) : check());
    // Let the temporary folder be removed also when this is not root.
    for (const char* name : {"ro", "ro/trelvana"})
      if (fs::exists(layout.Root / name)) fs::permissions(layout.Root / name, fs::perms::all);
  }
}

// A disk that fills up during the copy leaves no half glossary that a later start would take
// for the user's own. Needs a mount namespace of its own (root, or user namespaces).
TEST(PrepareProgramFolder, FullDiskLeavesNoHalfCopy) {
  const TLayout layout(true);
  // At 256 KiB this cannot fit on the 64 KiB disk mounted below, while the two small sample files
  // can, so the copy fails with part of the sample possibly written.
  WriteBytes(layout.Root / "usr/share/trelvana/Texts/big.txt", std::string(256 * 1024, 'x'));
  const std::string data = layout.Root / "data";
  // Has to exist before the fork, as it is the mount point.
  fs::create_directories(data);
  TFolderEnvironment env = layout.Env();
  env.XdgDataHome = data;
  const TProgramFolder folder = LocateProgramFolder(env);

  // The mount is made in a child so that its namespace, and the small disk with it, disappears
  // when the child ends.
  const pid_t child = fork();
  if (child == 0) {
    // The new namespace starts with the parent's propagation settings. Making every mount private
    // first keeps the tmpfs from showing up outside. Both mount calls return 0 on success, so the
    // first failure leads to exit 77.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
        mount("tmpfs", data.c_str(), "tmpfs", 0, "size=64k") != 0)
      _exit(77);
    const TPreparedFolder prepared = PrepareProgramFolder(folder);
    const bool reported = !prepared.CanStart && prepared.Notices.size() == 1 &&
                          prepared.Notices[0].Text.find("(disk je plný)") != std::string::npos;
    // Only the empty glossary's parent is left.
    const bool clean = fs::is_empty(data + "/trelvana");
    if (!reported)
      for (const TFolderNotice& n : prepared.Notices) std::fprintf(stderr, "%s\n", n.Text.c_str());
    _exit(reported && clean ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // The exit code below has a meaning only if the child ended normally.
  ASSERT_TRUE(WIFEXITED(status));
  // Exit 77 means the disk could not be set up, which says nothing about the code under test.
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no tmpfs mount possible here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(FolderErrorReason, NamesTheUsualCauses) {
  EXPECT_EQ(FolderErrorReason(ENOSPC), "disk je plný");
  EXPECT_EQ(FolderErrorReason(EROFS), "disk je jen pro čtení");
  // Other errors give their number and then the system's own text, which can vary, so only the
  // start is compared. rfind with position 0 matches at the beginning or not at all.
  EXPECT_EQ(FolderErrorReason(EIO).rfind("systémová chyba 5: ", 0), 0u);
}

TEST(InfoOptions, NameTheVersionTheOptionsAndTheFolders) {
  const TLayout layout(true);
  // One line: "trelvana " and a version of digits and dots.
  const std::string version = VersionLine();
  EXPECT_EQ(version.rfind("trelvana ", 0), 0u) << version;
  // The search starts at 9, the length of "trelvana ", and the first character that is no digit or
  // dot must be the last one. In "trelvana 1.2\n" that is the line break at 12, in a string of 13.
  EXPECT_EQ(version.find_first_not_of("0123456789.", 9), version.size() - 1) << version;
  // More than 10 characters means at least one between the nine of the prefix and the line break,
  // so an empty version fails.
  EXPECT_TRUE(version.size() > 10 && version.back() == '\n') << version;
  const std::string usage = UsageText(LocateProgramFolder(layout.Env()));
  EXPECT_EQ(usage.rfind(UsageLine() + "\n", 0), 0u) << usage;
  for (const char* part :
       {"TRELVANA_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "--find TEXT", "--check FILE...",
        "--answer TEXT", "--stdin", "--json", "--section NAME"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  // The path shown is the located one, so the help must reflect this environment and not a fixed
  // default.
  EXPECT_NE(usage.find("  settings  " + (layout.Root / "home/.config/trelvana/trelvana.ini")),
            std::string::npos)
      << usage;
  // The installed layout's folders with the real prefix around the executable.
  EXPECT_NE(usage.find("and " + (layout.Root / "usr/share/trelvana") + " exists:\n"),
            std::string::npos)
      << usage;
  EXPECT_NE(usage.find("copies " + (layout.Root / "usr/share/trelvana/Texts") + ";\n"),
            std::string::npos)
      << usage;
}

}  // namespace
