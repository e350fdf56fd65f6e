/*
 * Follows a set of files through inotify and emits Settled for a path once QuietMs have passed
 * without another change to it. Watches on the files report writes, and watches on the folders
 * report names that come, go or are replaced. Nearly every report ends in Check, which compares a
 * fresh stat() snapshot with the last one, renews the file's watch and restarts its quiet timer.
 * SetPaths, a lost report and a change of folders go through Rescan, which does this for every
 * file.
 */
#include "platform/file_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_set>

namespace {

constexpr uint32_t kFileMask = IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF;
// IN_ONLYDIR makes adding the watch fail when the path is not a folder.
constexpr uint32_t kFolderMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                                 IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;

std::string Join(const std::string& folder, std::string_view name) {
  std::string out = folder;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

// "folder/name" of `path`, the folder cut as the watch's owner cuts it (no final "/").
std::string EntryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return path;
  // A slash at index 0 is the root folder itself: "/a.po" gives folder "/", to which Join adds no
  // second slash, so the key is "/a.po" again.
  const std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
  return Join(folder, std::string_view(path).substr(slash + 1));
}

void Erase(std::vector<std::string>& list, const std::string& item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

TFileWatch::TFileWatch(int quietMs, QObject* parent) : QObject(parent), QuietMs(quietMs) {
  Fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // Without inotify no reports come, but SetPaths still compares snapshots and can start the
  // timers.
  if (Fd < 0) {
    qWarning("trelvana: no file watch: %s", std::strerror(errno));
    return;
  }
  Notifier = new QSocketNotifier(Fd, QSocketNotifier::Read, this);
  connect(Notifier, &QSocketNotifier::activated, this, &TFileWatch::ReadEvents);
}

TFileWatch::~TFileWatch() {
  // The notifier must go before its descriptor is closed.
  delete Notifier;
  if (Fd >= 0) ::close(Fd);
}

// Any failure of stat() counts as "does not exist". Symbolic links are followed, as they are by
// the watches.
TFileWatch::TSeen TFileWatch::Look(const std::string& path) {
  struct stat st {};
  TSeen seen;
  if (::stat(path.c_str(), &st) != 0) return seen;
  seen.Exists = true;
  seen.Device = st.st_dev;
  seen.Inode = st.st_ino;
  seen.Size = static_cast<unsigned long long>(st.st_size);
  seen.ModifiedNs = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
  // The change time also shows a rewrite that kept the size and put the old modification time
  // back.
  seen.ChangedNs = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
  return seen;
}

// Files that stay keep their snapshot and a running timer; dropped ones lose a pending Settled.
// New ones start from their present state, so adding a file does not by itself emit Settled.
void TFileWatch::SetPaths(const std::vector<std::string>& files,
                          const std::vector<std::string>& folders) {
  // Sets, not searches of the lists: a list of 100,000 sections must not cost n * n.
  const std::unordered_set<std::string> keep(files.begin(), files.end());
  for (auto it = Files.begin(); it != Files.end();) {
    if (keep.count(it->first))
      ++it;
    else
      DropFile(it++);
  }
  const std::unordered_set<std::string> keepFolders(folders.begin(), folders.end());
  // Collected first, because UnwatchFolder erases from FolderWd. It drops every name sharing the
  // descriptor; Rescan watches again those still wanted.
  std::vector<int> gone;
  for (const auto& [folder, wd] : FolderWd)
    if (!keepFolders.count(folder)) gone.push_back(wd);
  for (const int wd : gone) UnwatchFolder(wd);
  Folders.assign(keepFolders.begin(), keepFolders.end());
  for (const std::string& file : files)
    if (!Files.count(file)) AddFile(file);
  Rescan();
}

std::vector<std::string> TFileWatch::Unsettled() const {
  std::vector<std::string> out;
  for (const auto& [path, file] : Files)
    if (file.Quiet->isActive()) out.push_back(path);
  return out;
}

void TFileWatch::AddFile(const std::string& path) {
  TFile& f = Files[path];
  f.Seen = Look(path);
  f.Quiet = new QTimer(this);
  f.Quiet->setSingleShot(true);
  f.Quiet->setTimerType(Qt::PreciseTimer);
  f.Quiet->setInterval(QuietMs);
  connect(f.Quiet, &QTimer::timeout, this, [this, path] { emit Settled(path); });
  ByEntry[EntryOf(path)] = path;
}

void TFileWatch::DropFile(std::map<std::string, TFile>::iterator it) {
  UnwatchFile(it->first, it->second);
  delete it->second.Quiet;
  ByEntry.erase(EntryOf(it->first));
  Files.erase(it);
}

void TFileWatch::WatchFile(const std::string& path, TFile& file) {
  if (Fd < 0) return;
  const int wd = ::inotify_add_watch(Fd, path.c_str(), kFileMask);
  if (wd < 0) return;  // the folder's watch still sees it replaced, created or deleted
  file.Wd = wd;
  // The system gives one descriptor per inode, so two hard links share it and both paths are
  // listed here.
  std::vector<std::string>& paths = FileWds[wd];
  if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
}

void TFileWatch::UnwatchFile(const std::string& path, TFile& file) {
  if (file.Wd < 0) return;
  const auto it = FileWds.find(file.Wd);
  if (it != FileWds.end()) {
    Erase(it->second, path);
    // The watch is removed only with its last path; another link to the same inode may still need
    // it.
    if (it->second.empty()) {
      ::inotify_rm_watch(Fd, file.Wd);
      FileWds.erase(it);
    }
  }
  file.Wd = -1;
}

void TFileWatch::WatchFolders() {
  if (Fd < 0) return;
  for (const std::string& folder : Folders) {
    if (FolderWd.count(folder)) continue;
    const int wd = ::inotify_add_watch(Fd, folder.c_str(), kFolderMask);
    if (wd < 0) continue;  // missing yet: its parent's report brings it back
    FolderWd[folder] = wd;
    std::vector<std::string>& names = FolderWds[wd];
    if (std::find(names.begin(), names.end(), folder) == names.end()) names.push_back(folder);
  }
}

void TFileWatch::UnwatchFolder(int wd) {
  const auto it = FolderWds.find(wd);
  if (it == FolderWds.end()) return;
  for (const std::string& folder : it->second) FolderWd.erase(folder);
  FolderWds.erase(it);
  ::inotify_rm_watch(Fd, wd);
}

void TFileWatch::Rescan() {
  // Folders come first, so that a file created after its own check is still reported by its
  // folder.
  WatchFolders();
  for (auto& [path, file] : Files) Check(path, file);
}

void TFileWatch::Check(const std::string& path, TFile& file) {
  const TSeen now = Look(path);
  // A watch follows the inode: a file replaced by rename needs a watch of its own.
  const bool replaced = now.Inode != file.Seen.Inode || now.Device != file.Seen.Device;
  if (file.Wd >= 0 && (replaced || !now.Exists)) UnwatchFile(path, file);
  if (now.Exists && file.Wd < 0) WatchFile(path, file);
  if (!(now == file.Seen)) {
    file.Seen = now;
    // Starting a running timer begins its wait anew: with QuietMs 300, changes seen at 0 and 200
    // ms give one Settled at 500 ms.
    file.Quiet->start();
  }
}

void TFileWatch::ReadEvents() {
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(Fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // The descriptor does not block, so an empty queue ends the loop here.
    if (n <= 0) return;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Records vary in length: the header plus `len` bytes of padded name.
      at += ssize_t(sizeof(inotify_event) + event->len);
      // Tested first, since an overflow report belongs to no watch.
      if (event->mask & IN_Q_OVERFLOW) {
        Rescan();  // reports were lost: look at everything
      } else if (FileWds.count(event->wd)) {
        OnFileEvent(event->wd, event->mask);
      } else if (FolderWds.count(event->wd)) {
        OnFolderEvent(event->wd, event->mask, event->len ? event->name : "");
      }
    }
  }
}

void TFileWatch::OnFileEvent(int wd, uint32_t mask) {
  // A copy, because Check may unwatch a path and so change or erase the list.
  const std::vector<std::string> paths = FileWds[wd];
  if (mask & IN_IGNORED) FileWds.erase(wd);  // the system dropped it
  for (const std::string& path : paths) {
    const auto it = Files.find(path);
    if (it == Files.end()) continue;
    if (mask & IN_IGNORED) it->second.Wd = -1;
    // What the system reports counts, also when stat() shows nothing new yet.
    if (mask & kFileMask) it->second.Quiet->start();
    // After IN_IGNORED, Wd is -1, so this adds a new watch if the path still exists.
    Check(path, it->second);
  }
}

void TFileWatch::OnFolderEvent(int wd, uint32_t mask, std::string_view name) {
  if (mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
    // The folder went; its parent's report brings it back. Its files went with it.
    UnwatchFolder(wd);
    Rescan();
    return;
  }
  if (mask & IN_ISDIR) {
    // A folder came or went inside: one of those watched, or one on a section's path.
    Rescan();
    return;
  }
  const std::vector<std::string> folders = FolderWds[wd];
  for (const std::string& folder : folders) {
    // Names that belong to no watched file are passed over here.
    const auto entry = ByEntry.find(Join(folder, name));
    if (entry == ByEntry.end()) continue;
    const auto it = Files.find(entry->second);
    if (it != Files.end()) Check(it->first, it->second);
  }
}
