#include "platform_core/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <utility>
#include <vector>

namespace {

std::function<bool(TAtomicStep)>& FaultHook() {
  static std::function<bool(TAtomicStep)> hook;
  return hook;
}

TAtomicSyscalls& Sys() {
  static TAtomicSyscalls calls = SystemAtomicSyscalls();
  return calls;
}

bool HookFails(TAtomicStep step) {
  const auto& hook = FaultHook();
  return hook && hook(step);
}

// A temporary file older than this belongs to no live save, whoever its writer was.
constexpr time_t kStaleAfterSeconds = 60;
constexpr int kMaxLinks = 40;  // as the kernel's own limit for one path

// The path's folder with its final "/" ("" for a bare name) and its last component.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The file that `path` finally names, following symbolic links at its last component; the
// path itself when it is no link or does not exist. Empty with errno set on a loop.
std::string FollowLinks(std::string path) {
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return path;
    target.resize(static_cast<size_t>(n));
    if (target.front() != '/') target.insert(0, SplitPath(path).first);
    path = std::move(target);
  }
  errno = ELOOP;
  return {};
}

// Our temporary files: "<name>.tmp<pid>_<count>_<tick>".
std::string TempName(const std::string& name) {
  static std::atomic<unsigned> counter{0};
  const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  return name + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1)) +
         "_" + std::to_string(tick % 1000000);
}

// The writer's pid when `entry` is one of our temporary files for `name`, else -1.
long TempWriter(std::string_view entry, const std::string& name) {
  const std::string prefix = name + ".tmp";
  if (entry.size() <= prefix.size() || entry.substr(0, prefix.size()) != prefix) return -1;
  entry.remove_prefix(prefix.size());
  long pid = -1;
  for (int field = 0; field < 3; ++field) {
    if (field > 0) {
      if (entry.empty() || entry.front() != '_') return -1;
      entry.remove_prefix(1);
    }
    size_t digits = 0;
    long value = 0;
    while (digits < entry.size() && digits < 18 && entry[digits] >= '0' && entry[digits] <= '9')
      value = value * 10 + (entry[digits++] - '0');
    if (digits == 0) return -1;
    if (field == 0) pid = value;
    entry.remove_prefix(digits);
  }
  return entry.empty() ? pid : -1;
}

bool WriterIsGone(long pid) {
  if (pid <= 0 || pid > INT32_MAX) return true;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Removes the temporary files for `name` in `folder` that a killed writer left behind: those
// whose writer is not running, or that are older than a minute.
void RemoveStaleTemps(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return;
  const time_t now = std::time(nullptr);
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    const long pid = TempWriter(entry->d_name, name);
    if (pid < 0) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(st.st_mode))
      continue;
    if (WriterIsGone(pid) || now - st.st_mtime > kStaleAfterSeconds)
      stale.emplace_back(entry->d_name);
  }
  for (const std::string& entry : stale) ::unlinkat(::dirfd(dir), entry.c_str(), 0);
  ::closedir(dir);
}

// Writes all of `bytes` at `offset`: 0 or the errno.
int WriteAll(int fd, std::string_view bytes, off_t offset) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = Sys().Pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Reads the rest of `fd` from its position into `bytes`: 0 or the errno.
int ReadRest(int fd, std::string& bytes) {
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return 0;
    bytes.append(chunk, static_cast<size_t>(n));
  }
}

int SyncFolder(const std::string& folder) {
  TFileDescriptor dir(
      Sys().Open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!dir) return errno;
  // EINVAL: a file system that has no sync for folders; nothing more can be done there.
  return Sys().Fsync(dir.Get()) == 0 || errno == EINVAL ? 0 : errno;
}

// Writes `bytes` over the target open in `fd`, keeping its old bytes to put back when a step
// fails. 0 or the errno of the failed step.
int RewriteInPlace(int fd, std::string_view bytes) {
  std::string old;
  if (::lseek(fd, 0, SEEK_SET) != 0) return errno;
  if (const int err = ReadRest(fd, old)) return err;
  int err = WriteAll(fd, bytes, 0);
  if (err == 0 && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) err = errno;
  if (err == 0 && HookFails(TAtomicStep::InPlace)) err = EIO;
  if (err == 0 && Sys().Fsync(fd) != 0) err = errno;
  if (err == 0) return 0;
  // Best effort: the same space held the new bytes a moment ago.
  if (WriteAll(fd, old, 0) == 0) (void)!::ftruncate(fd, static_cast<off_t>(old.size()));
  Sys().Fsync(fd);
  return err;
}

}  // namespace

TFileBytes ReadWholeFile(const std::string& path) {
  // O_NONBLOCK: opening a FIFO must not wait for a writer.
  TFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) return {errno, {}};
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) return {errno, {}};
  if (!S_ISREG(st.st_mode)) return {S_ISDIR(st.st_mode) ? EISDIR : EPERM, {}};
  TFileBytes result;
  std::string& bytes = result.Bytes;
  bytes.resize(static_cast<size_t>(st.st_size));
  // The size from fstat first, then whatever the file grew by since.
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = fd.Read(bytes.data() + got, bytes.size() - got);
    if (n < 0) return {errno, {}};
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  bytes.resize(got);
  if (got == static_cast<size_t>(st.st_size))
    if (const int err = ReadRest(fd.Get(), bytes)) return {err, {}};
  return result;
}

int ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
  const std::string target = FollowLinks(path);
  if (target.empty()) return errno;
  const auto [folder, name] = SplitPath(target);

  // An existing target must be a regular file that we may write.
  const int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  TFileDescriptor existing(Sys().Open(target.c_str(), O_RDWR | flags, 0));
  if (!existing && errno == EACCES)  // writable but not readable: no in-place rewrite then
    existing = TFileDescriptor(Sys().Open(target.c_str(), O_WRONLY | flags, 0));
  const bool exists = static_cast<bool>(existing);
  const bool readable = exists && (::fcntl(existing.Get(), F_GETFL) & O_ACCMODE) == O_RDWR;
  if (!exists && errno != ENOENT) return errno;
  struct stat st {};
  if (exists) {
    if (::fstat(existing.Get(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EPERM;
  }

  RemoveStaleTemps(folder, name);

  const std::string temp = folder + TempName(name);
  TFileDescriptor out;
  if (HookFails(TAtomicStep::CreateTemp))
    errno = EACCES;
  else
    out = TFileDescriptor(
        Sys().Open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (!out) {
    const int err = errno;
    // A folder we may not write to, holding a file we may: the file is rewritten in place.
    if ((err == EACCES || err == EPERM) && readable) return RewriteInPlace(existing.Get(), bytes);
    return err;
  }
  existing.Close();

  int err = HookFails(TAtomicStep::Write) ? ENOSPC : WriteAll(out.Get(), bytes, 0);
  // The new file keeps the permissions of the one it replaces.
  if (err == 0 && exists && ::fchmod(out.Get(), st.st_mode & 07777) != 0) err = errno;
  if (err == 0 && HookFails(TAtomicStep::Sync)) err = EIO;
  if (err == 0 && Sys().Fsync(out.Get()) != 0) err = errno;
  if (const int closed = out.Close(); err == 0) err = closed;
  if (err == 0 && HookFails(TAtomicStep::Rename)) err = EIO;
  if (err == 0 && Sys().Rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return err;
  }
  // Makes the rename itself durable; the new file is in place either way.
  return SyncFolder(folder);
}

void SetAtomicFileFaultHook(std::function<bool(TAtomicStep)> hook) {
  FaultHook() = std::move(hook);
}

TAtomicSyscalls SystemAtomicSyscalls() {
  return {[](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
          [](int fd, const void* data, size_t size, off_t offset) {
            return ::pwrite(fd, data, size, offset);
          },
          [](int fd) { return ::fsync(fd); },
          [](const char* from, const char* to) { return ::rename(from, to); }};
}

void SetAtomicSyscalls(TAtomicSyscalls calls) { Sys() = std::move(calls); }
