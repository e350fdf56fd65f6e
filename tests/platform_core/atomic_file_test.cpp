/*
 * Checks atomic replacement and whole-file reading on real files in a temporary folder. Tests
 * judge a replace by what it leaves behind: the bytes, the inode, the names in the folder and the
 * open descriptors. Failures come from TFailAtomicSteps, which makes chosen steps fail, or from
 * TRecordedSyscalls, which logs system calls and passes them on. Both install process-wide hooks
 * and reset them in their destructors, so their scope decides which replaces are affected.
 */
#include "platform_core/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform_core/atomic_fault.h"
#include "support/temp_folder.h"
#include "support/unprivileged_user.h"

namespace {

namespace fs = std::filesystem;

// Gives 0 when stat fails. A changed inode shows that a new file was renamed into place, an
// unchanged one that the old file was rewritten.
ino_t Inode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The iterator's own descriptor is counted too, equally in each call, so only the difference
// between two calls means anything.
size_t OpenDescriptors() {
  return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

// A pid that no process has: a child that has ended and been reaped.
pid_t GonePid() {
  const pid_t pid = ::fork();
  // _exit skips the exit handlers and buffered output the child inherited from the test process.
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

class AtomicFileTest : public testing::Test {
 protected:
  // Must stay declared before Path, whose initializer uses it.
  TTempFolder Dir;
  std::string Path = Dir / "t.ini";
};

TEST_F(AtomicFileTest, CreatesAndReplacesLeavingNothingElse) {
  ASSERT_EQ(ReplaceFileAtomically(Path, "one"), 0);
  EXPECT_EQ(ReadBytes(Path), "one");
  ASSERT_EQ(::chmod(Path.c_str(), 0640), 0);
  const ino_t before = Inode(Path);
  // The length is given because the literal holds a zero byte; without it the string would end
  // after "t".
  ASSERT_EQ(ReplaceFileAtomically(Path, std::string("t\0wo", 4)), 0);
  EXPECT_EQ(ReadBytes(Path), std::string("t\0wo", 4));
  EXPECT_NE(Inode(Path), before);  // a new file renamed over the old one
  struct stat st {};
  ASSERT_EQ(::stat(Path.c_str(), &st), 0);
  // The replacement is a new inode, so the 0640 set above survives only if the replace carries the
  // mode over.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ASSERT_EQ(ReplaceFileAtomically(Path, ""), 0);
  EXPECT_EQ(ReadBytes(Path), "");
  EXPECT_EQ(Dir.Names(), std::set<std::string>{"t.ini"});
}

TEST_F(AtomicFileTest, AFailedStepLeavesTheOldFileAndNoDescriptor) {
  // CreateTemp is paired with InPlace because, failing alone, it makes the replace fall back to
  // rewriting in place, which would succeed.
  const std::set<TAtomicStep> failing[] = {{TAtomicStep::CreateTemp, TAtomicStep::InPlace},
                                           {TAtomicStep::Write},
                                           {TAtomicStep::Sync},
                                           {TAtomicStep::Rename}};
  const size_t descriptors = OpenDescriptors();
  for (const std::set<TAtomicStep>& steps : failing) {
    SCOPED_TRACE(static_cast<int>(*steps.rbegin()));
    WriteBytes(Path, "old bytes");
    // Never exists beforehand, so a failed replace must not create it either; the check of the
    // folder's names covers this.
    const std::string fresh = Dir / "fresh";
    {
      TFailAtomicSteps fail(steps);
      EXPECT_NE(ReplaceFileAtomically(Path, "new"), 0);
      EXPECT_NE(ReplaceFileAtomically(fresh, "new"), 0);
    }
    EXPECT_EQ(ReadBytes(Path), "old bytes");
    EXPECT_EQ(Dir.Names(), std::set<std::string>{"t.ini"});
    EXPECT_EQ(OpenDescriptors(), descriptors);
  }
}

// Records the writes, syncs and renames of every replace, by the files they touch, and fails
// the sync of the folder when asked; the system's calls again when it goes.
class TRecordedSyscalls {
 public:
  // The lambdas capture `this`, so the object must stay where it is while installed; that is why
  // copying is deleted. Each lambda keeps the system's function in `real` before the table entry
  // is overwritten.
  explicit TRecordedSyscalls(const std::string& target, bool failFolderSync = false)
      : Target(target), Folder(fs::path(target).parent_path().string()) {
    TAtomicSyscalls calls = SystemAtomicSyscalls();
    calls.Open = [this, real = calls.Open](const char* path, int flags, mode_t mode) {
      const int fd = real(path, flags, mode);
      // Descriptor numbers are reused after a close, so each open overwrites the name. If the
      // temporary file had 5 and the folder then gets 5, later calls on 5 are logged as "folder".
      if (fd >= 0) Names[fd] = NameOf(path);
      return fd;
    };
    calls.Pwrite = [this, real = calls.Pwrite](int fd, const void* data, size_t size, off_t at) {
      Calls.push_back("write " + Names[fd]);
      return real(fd, data, size, at);
    };
    calls.Fsync = [this, failFolderSync, real = calls.Fsync](int fd) {
      Calls.push_back("fsync " + Names[fd]);
      // Only the folder's sync fails; failing the temporary file's sync as well would stop the
      // replace before the rename.
      if (failFolderSync && Names[fd] == "folder") {
        errno = EIO;
        return -1;
      }
      return real(fd);
    };
    calls.Rename = [this, real = calls.Rename](const char* from, const char* to) {
      // Logged before the real call, so a rename that fails would appear in the list too.
      Calls.push_back("rename " + NameOf(from) + " " + NameOf(to));
      return real(from, to);
    };
    SetAtomicSyscalls(std::move(calls));
  }
  ~TRecordedSyscalls() { SetAtomicSyscalls(SystemAtomicSyscalls()); }
  TRecordedSyscalls(const TRecordedSyscalls&) = delete;
  TRecordedSyscalls& operator=(const TRecordedSyscalls&) = delete;

  std::vector<std::string> Calls;

 private:
  // Turns paths into fixed labels, since temporary names vary. With target /x/t.ini, both /x and
  // /x/ become "folder" and /x/t.ini.tmp12_0_3 becomes "temp".
  std::string NameOf(const std::string& path) const {
    if (path == Target) return "target";
    if (path == Folder || path == Folder + "/") return "folder";
    if (path.starts_with(Target + ".tmp")) return "temp";
    return path;
  }

  const std::string Target, Folder;
  std::map<int, std::string> Names;
};

// The new bytes are on disk before the rename makes them the file, and the rename is on disk
// before the replace reports success.
TEST_F(AtomicFileTest, WritesSyncsRenamesThenSyncsTheFolder) {
  // Runs before the recorder exists, so the list below holds the calls of the second replace
  // alone.
  ASSERT_EQ(ReplaceFileAtomically(Path, "old"), 0);
  TRecordedSyscalls recorded(Path);
  ASSERT_EQ(ReplaceFileAtomically(Path, "new"), 0);
  EXPECT_EQ(recorded.Calls, (std::vector<std::string>{"write temp", "fsync temp",
                                                      "rename temp target", "fsync folder"}));
  EXPECT_EQ(ReadBytes(Path), "new");
}

TEST_F(AtomicFileTest, AFailedSyncOfTheFolderIsReportedWithTheNewFileInPlace) {
  ASSERT_EQ(ReplaceFileAtomically(Path, "old"), 0);
  TRecordedSyscalls recorded(Path, true);
  // EIO is the errno set by the hook. The rename has already happened by then, so the caller gets
  // an error although the new bytes are in place.
  EXPECT_EQ(ReplaceFileAtomically(Path, "new"), EIO);
  EXPECT_EQ(ReadBytes(Path), "new");
  EXPECT_EQ(Dir.Names(), std::set<std::string>{"t.ini"});
}

TEST_F(AtomicFileTest, WithoutATemporaryFileRewritesInPlaceAndRestoresOnFailure) {
  // Both directions of length matter. Writing "short" over the 17 old bytes without truncating
  // would leave "shortger old text", and undoing the longer text must cut the file back to 3
  // bytes.
  const struct {
    const char* Old;
    const char* New;
  } cases[] = {{"a longer old text", "short"}, {"old", "a longer new text"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Old);
    WriteBytes(Path, c.Old);
    const ino_t inode = Inode(Path);
    {
      TFailAtomicSteps fail({TAtomicStep::CreateTemp, TAtomicStep::InPlace});
      EXPECT_EQ(ReplaceFileAtomically(Path, c.New), EIO);
    }
    EXPECT_EQ(ReadBytes(Path), c.Old);
    {
      TFailAtomicSteps fail({TAtomicStep::CreateTemp});
      EXPECT_EQ(ReplaceFileAtomically(Path, c.New), 0);
      // A missing file cannot be rewritten in place.
      EXPECT_EQ(ReplaceFileAtomically(Dir / "missing", c.New), EACCES);
    }
    EXPECT_EQ(ReadBytes(Path), c.New);
    // The same inode proves the file was rewritten rather than replaced by a rename.
    EXPECT_EQ(Inode(Path), inode);
    EXPECT_EQ(Dir.Names(), std::set<std::string>{"t.ini"});
  }
}

TEST_F(AtomicFileTest, FollowsSymbolicLinksAndReplacesTheTargetBesideIt) {
  fs::create_directory(Dir / "real");
  fs::create_directory(Dir / "links");
  WriteBytes(Dir / "real/t.ini", "old");
  fs::create_symlink("../real/t.ini", Dir / "links/one");  // relative to the link's folder
  fs::create_symlink(Dir / "links/one", Dir / "links/two");
  fs::create_symlink("../real/new.ini", Dir / "links/dangling");

  ASSERT_EQ(ReplaceFileAtomically(Dir / "links/two", "through two"), 0);
  EXPECT_EQ(ReadBytes(Dir / "real/t.ini"), "through two");
  // The link's target does not exist yet, so the replace creates it where the link points and
  // keeps the link.
  ASSERT_EQ(ReplaceFileAtomically(Dir / "links/dangling", "created"), 0);
  EXPECT_EQ(ReadBytes(Dir / "real/new.ini"), "created");

  EXPECT_TRUE(fs::is_symlink(Dir / "links/one"));
  EXPECT_TRUE(fs::is_symlink(Dir / "links/two"));
  EXPECT_TRUE(fs::is_symlink(Dir / "links/dangling"));
  std::set<std::string> real;
  for (const auto& e : fs::directory_iterator(Dir / "real")) real.insert(e.path().filename());
  EXPECT_EQ(real, (std::set<std::string>{"new.ini", "t.ini"}));

  // A link that names itself must end in ELOOP, not in endless following.
  fs::create_symlink("loop", Dir / "loop");
  EXPECT_EQ(ReplaceFileAtomically(Dir / "loop", "x"), ELOOP);
}

TEST_F(AtomicFileTest, RefusesWhatIsNoRegularFile) {
  ASSERT_EQ(::mkdir(Path.c_str(), 0755), 0);
  EXPECT_EQ(ReplaceFileAtomically(Path, "x"), EISDIR);
  const std::string fifo = Dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  EXPECT_EQ(ReplaceFileAtomically(fifo, "x"), EPERM);  // and never waits for a reader
  EXPECT_EQ(ReplaceFileAtomically(Dir / "missing/t.ini", "x"), ENOENT);
  EXPECT_EQ(Dir.Names(), (std::set<std::string>{"fifo", "t.ini"}));
  EXPECT_TRUE(fs::is_directory(Path) && fs::is_empty(Path));
}

TEST_F(AtomicFileTest, RemovesOnlyStaleTemporaryFilesOfItsOwnTarget) {
  const std::string gone = std::to_string(GonePid());
  const std::string alive = std::to_string(::getpid());
  // The first is stale because its process is gone, however new the file is; the second has a
  // living process and is stale only by age.
  const std::set<std::string> stale = {"t.ini.tmp" + gone + "_0_123",
                                       "t.ini.tmp" + alive + "_5_77"};  // made older below
  const std::set<std::string> kept = {
      "t.ini",
      "t.ini.tmp" + alive + "_1_2",     // a live writer's, and new
      "other.ini.tmp" + gone + "_0_1",  // another target's
      "t.ini.tmp" + gone + "_0_1.bak",  // not our pattern
      "t.ini.tmp" + gone + "_0",        //
      "t.ini.tmp" + gone,               //
      "t.ini.tmpx_0_1",                 //
      "xt.ini.tmp" + gone + "_0_1",     //
      "t.ini.tmp" + gone + "_0_2",      // a folder, below
  };
  for (const std::string& name : stale) WriteBytes(Dir / name, "left");
  for (const std::string& name : kept) WriteBytes(Dir / name, "mine");
  // The loop above wrote this name as a file; it becomes a folder here to show that a matching
  // name alone is not enough for removal.
  fs::remove(Dir / ("t.ini.tmp" + gone + "_0_2"));
  fs::create_directory(Dir / ("t.ini.tmp" + gone + "_0_2"));
  const std::string old = Dir / ("t.ini.tmp" + alive + "_5_77");
  // Access and modification time, both two minutes back. The "_1_2" file has the same pid but is
  // new, so age alone separates the two.
  const timespec times[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, old.c_str(), times, 0), 0);

  ASSERT_EQ(ReplaceFileAtomically(Path, "new"), 0);
  EXPECT_EQ(Dir.Names(), kept);
  EXPECT_EQ(ReadBytes(Dir / ("other.ini.tmp" + gone + "_0_1")), "mine");
}

TEST_F(AtomicFileTest, ReadsRegularFilesWhole) {
  // Larger than a buffer of 4096 or 65536 bytes, so a reader using one has to loop and join the
  // pieces.
  const std::string big(300000, 'b');
  WriteBytes(Path, big);
  const TFileBytes file = ReadWholeFile(Path);
  EXPECT_EQ(file.Error, 0);
  EXPECT_EQ(file.Bytes, big);
  ASSERT_EQ(::mkfifo((Dir / "fifo").c_str(), 0644), 0);
  // A plain blocking open of a fifo for reading waits for a writer, so a wrong order of checks
  // would hang here.
  EXPECT_EQ(ReadWholeFile(Dir / "fifo").Error, EPERM);
  EXPECT_EQ(ReadWholeFile(Dir.Path).Error, EISDIR);
  EXPECT_EQ(ReadWholeFile(Dir / "none").Error, ENOENT);
  EXPECT_EQ(ReadWholeFile(Path + "/x").Error, ENOTDIR);
}

// Root ignores permissions, so these run as an unprivileged user.
TEST(AtomicFilePermissionTest, RefusesReadOnlyFilesAndRewritesInUnwritableFolders) {
  RUN_AS_UNPRIVILEGED_USER();
  TTempFolder dir;
  const std::string readOnly = dir / "read-only.ini";
  WriteBytes(readOnly, "frozen");
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  // The folder is writable, so a rename over the file would work despite mode 0444; the refusal
  // has to come from looking at the file itself.
  EXPECT_EQ(ReplaceFileAtomically(readOnly, "new"), EACCES);
  EXPECT_EQ(ReadBytes(readOnly), "frozen");

  fs::create_directory(dir / "locked");
  const std::string writable = dir / "locked/t.ini";
  const std::string frozen = dir / "locked/frozen.ini";
  WriteBytes(writable, "old settings");
  WriteBytes(frozen, "frozen");
  ASSERT_EQ(::chmod(frozen.c_str(), 0444), 0);
  // Without write permission no temporary file can be made here, while existing files can still be
  // opened. It comes after the writes above, which need to create entries.
  ASSERT_EQ(::chmod((dir / "locked").c_str(), 0555), 0);
  const ino_t inode = Inode(writable);

  {
    // CreateTemp needs no fault, as the folder's mode already prevents the temporary file.
    TFailAtomicSteps fail({TAtomicStep::InPlace});
    EXPECT_EQ(ReplaceFileAtomically(writable, "new"), EIO);
  }
  EXPECT_EQ(ReadBytes(writable), "old settings");
  EXPECT_EQ(ReplaceFileAtomically(writable, "new settings, longer"), 0);
  EXPECT_EQ(ReadBytes(writable), "new settings, longer");
  EXPECT_EQ(Inode(writable), inode);
  EXPECT_EQ(ReplaceFileAtomically(frozen, "new"), EACCES);
  EXPECT_EQ(ReadBytes(frozen), "frozen");
  EXPECT_EQ(ReplaceFileAtomically(dir / "locked/missing.ini", "new"), EACCES);
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir / "locked")) names.insert(e.path().filename());
  EXPECT_EQ(names, (std::set<std::string>{"frozen.ini", "t.ini"}));
  ASSERT_EQ(::chmod((dir / "locked").c_str(), 0755), 0);  // so the folder can be removed
}

}  // namespace
