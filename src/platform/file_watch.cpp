/*
 * Two things restart a file's single-shot timer: a change signal from the watcher, or a stat()
 * result that differs from the stored one. Settled goes out when that timer runs out. SetPaths and
 * both watcher signals end in Rescan, which compares states and renews watches.
 */
#include "platform/file_watch.h"

#include <sys/stat.h>

#include <QTimer>

#include <algorithm>

namespace {

QString Q(const std::string& path) { return QString::fromStdString(path); }

}  // namespace

TFileWatch::TFileWatch(int quietMs, QObject* parent) : QObject(parent), QuietMs(quietMs) {
  connect(&Watcher, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
    const std::string p = path.toStdString();
    // Touch indexes Files with [], which would insert an entry with a null timer for an unlisted
    // path.
    if (Files.count(p)) Touch(p);
    Rescan();
  });
  connect(&Watcher, &QFileSystemWatcher::directoryChanged, this, [this] { Rescan(); });
}

TFileWatch::~TFileWatch() = default;

TFileWatch::TSeen TFileWatch::Look(const std::string& path) {
  struct stat st {};
  TSeen seen;
  if (::stat(path.c_str(), &st) != 0) return seen;
  seen.Exists = true;
  seen.Device = st.st_dev;
  seen.Inode = st.st_ino;
  seen.Size = static_cast<unsigned long long>(st.st_size);
  seen.ModifiedNs = st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
  seen.ChangedNs = st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec;
  return seen;
}

void TFileWatch::SetPaths(const std::vector<std::string>& files,
                          const std::vector<std::string>& folders) {
  for (auto it = Files.begin(); it != Files.end();) {
    if (std::find(files.begin(), files.end(), it->first) == files.end()) {
      Watcher.removePath(Q(it->first));
      // Deleting the timer also drops a report still pending for this file.
      delete it->second.Quiet;
      it = Files.erase(it);
    } else {
      ++it;
    }
  }
  for (const std::string& folder : Folders)
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      Watcher.removePath(Q(folder));
  Folders = folders;
  for (const std::string& file : files) {
    TFile& f = Files[file];
    // A null timer marks an entry just created by []. Its state is taken now so that the Rescan
    // below doesn't report it merely for being added.
    if (!f.Quiet) {
      f.Seen = Look(file);
      f.Quiet = new QTimer(this);
      f.Quiet->setSingleShot(true);
      f.Quiet->setTimerType(Qt::PreciseTimer);
      f.Quiet->setInterval(QuietMs);
      connect(f.Quiet, &QTimer::timeout, this, [this, file] { emit Settled(file); });
    }
  }
  Rescan();
}

std::vector<std::string> TFileWatch::Unsettled() const {
  std::vector<std::string> out;
  for (const auto& [path, file] : Files)
    if (file.Quiet->isActive()) out.push_back(path);
  return out;
}

// Starting a running timer begins the interval anew: with 200 ms, changes at 0 and 150 give one
// report at about 350.
void TFileWatch::Touch(const std::string& path) { Files[path].Quiet->start(); }

void TFileWatch::Rescan() {
  const QStringList watchedFiles = Watcher.files();
  const QStringList watchedFolders = Watcher.directories();
  for (const std::string& folder : Folders) {
    const QString q = Q(folder);
    if (!watchedFolders.contains(q) && Look(folder).Exists) Watcher.addPath(q);
  }
  for (auto& [path, file] : Files) {
    const TSeen now = Look(path);
    const bool watched = watchedFiles.contains(Q(path));
    // A watch follows the inode: a file replaced by rename needs a watch of its own.
    const bool replaced = now.Inode != file.Seen.Inode || now.Device != file.Seen.Device;
    // Removed first because addPath skips a path already watched. A deleted file reads as inode 0,
    // so its watch goes too.
    if (watched && replaced) Watcher.removePath(Q(path));
    if (now.Exists && (!watched || replaced)) Watcher.addPath(Q(path));
    if (!(now == file.Seen)) {
      file.Seen = now;
      Touch(path);
    }
  }
}
