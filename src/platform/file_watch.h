// Watches a few files and the folders that may hold them, and reports a file once it has
// changed and then stayed quiet for a while (an editor saves in several steps).
//
// A file counts as changed when the system reports it, or when what stat() gives for it (its
// inode, size, times, whether it exists) differs from what was last seen; the latter catches a
// file replaced by rename, deleted, or created in a folder that appeared again. Watches that the
// system dropped (a replaced file, a deleted folder) are set again as soon as their path exists.
//
// The watch is inotify's, read on the thread that made the object. A folder's report names the
// entry that changed, so one change costs a look at that entry only, however many files are
// watched; only a folder that appears or goes, or a lost report, makes a pass over all of them.
#pragma once

#include <QObject>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QSocketNotifier;
class QTimer;

class TFileWatch final : public QObject {
  Q_OBJECT

 public:
  // `quietMs`: how long a changed file must stay quiet before it is reported.
  explicit TFileWatch(int quietMs, QObject* parent = nullptr);
  ~TFileWatch() override;

  // Watches exactly `files` and `folders` (UTF-8 paths; either may be missing yet). What is
  // seen of a file new to the watch becomes its state to compare with; a file already watched
  // keeps its state and its pending report.
  void SetPaths(const std::vector<std::string>& files, const std::vector<std::string>& folders);

  // The files with a report still to come.
  std::vector<std::string> Unsettled() const;

 signals:
  // `path` (as given to SetPaths) changed and has been quiet for quietMs since.
  void Settled(const std::string& path);

 private:
  struct TSeen {
    bool Exists = false;
    unsigned long long Device = 0, Inode = 0, Size = 0;
    long long ModifiedNs = 0, ChangedNs = 0;
    bool operator==(const TSeen&) const = default;
  };
  struct TFile {
    TSeen Seen;
    QTimer* Quiet = nullptr;
    int Wd = -1;  // its own watch; -1 while it has none
  };

  static TSeen Look(const std::string& path);
  void AddFile(const std::string& path);
  void DropFile(std::map<std::string, TFile>::iterator it);
  void WatchFile(const std::string& path, TFile& file);
  void UnwatchFile(const std::string& path, TFile& file);
  void WatchFolders();
  void UnwatchFolder(int wd);
  // Compares every file with what was seen and sets again the watches that were dropped.
  void Rescan();
  // The same for one file.
  void Check(const std::string& path, TFile& file);
  void ReadEvents();
  void OnFileEvent(int wd, uint32_t mask);
  void OnFolderEvent(int wd, uint32_t mask, std::string_view name);

  int QuietMs;
  int Fd = -1;
  QSocketNotifier* Notifier = nullptr;
  std::map<std::string, TFile> Files;
  std::vector<std::string> Folders;
  // A watch's files (links to one file share a watch) and folders.
  std::unordered_map<int, std::vector<std::string>> FileWds, FolderWds;
  std::unordered_map<std::string, int> FolderWd;
  // "folder/name" as a folder's report gives it, for each file.
  std::unordered_map<std::string, std::string> ByEntry;
};
