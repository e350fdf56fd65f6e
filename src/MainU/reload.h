// The main window's live reload state: the watch over the glossary's files, the changes that
// wait, and the reload under way on worker threads (see reload.cpp).
#pragma once

#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ListService/ordering.h"
#include "ListService/ttl_types.h"
#include "glossary_files/section_loader.h"
#include "search/search.h"

class QTimer;
class TFileWatch;

struct TReloadState {
  // One section of the section list as a reload leaves it.
  struct TPlanned {
    TTLlist Head;     // Label, Name, FileName, Extra; no entries
    int Old = -1;     // the section of Lists it continues (its entries, its tick), or -1
    int Source = -1;  // the loader's source that gives its new entries, or -1
    bool Ticked = true;
    bool Loaded = false;  // Items holds the new entries, taken from the loader
    TTLitems Items;
    // For a reloaded section that continues one: where each old entry stands in Items.
    std::vector<uint32_t> EntryMap;
  };
  struct TJob {
    bool ListRead = false;  // Files.list was read again: the check list follows Sections
    std::vector<TPlanned> Sections;
    std::set<std::string> Paths;  // the changed files this reload took
    QStringList Errors;           // met while reading Files.list and the sections
    // Reads and orders the changed sections; dropped once they are taken.
    std::unique_ptr<TSectionLoader> Loader;
    // Then a worker prepares the swap over Lists, which stays unchanged until it is applied:
    // the entry maps, and for one replaced section the new master refs built from a copy of
    // Master's refs with the check states that Master had.
    std::thread Prepare;
    std::atomic<bool> Prepared{false};
    std::atomic<bool> Cancel{false};
    std::shared_ptr<const TMaster::TRefs> OldRefs;
    std::vector<bool> OldEnabled;
    int Replaced = -1;  // the one section whose new master refs are ready, or -1
    std::vector<TItemRef> Refs;
    TSearchIndex::TPlaces Places;  // the search index's places for Refs

    TJob() = default;
    TJob(const TJob&) = delete;
    TJob& operator=(const TJob&) = delete;
    // Abandons the reading, stops the preparing and waits for it (a moment at most).
    ~TJob();
  };

  TReloadState() = default;
  TReloadState(const TReloadState&) = delete;
  TReloadState& operator=(const TReloadState&) = delete;
  // Waits for the old entries being freed.
  ~TReloadState();

  TFileWatch* Watch = nullptr;
  // Looks again at changes that wait for a box, the settings panel or a reload under way.
  QTimer* Retry = nullptr;
  std::set<std::string> Pending;  // settled files not reloaded yet, one entry per file
  std::unique_ptr<TJob> Job;
  // Frees the entries and the master list that a reload replaced, off the GUI thread.
  std::thread Disposer;
  bool BoxOpen = false;  // the reload's own error box
};

// A reload's swap as ApplyReload works it: the job, and how the sections before it continue.
struct TReloadSwap {
  std::unique_ptr<TReloadState::TJob> Job;
  TTLarray Old;               // the sections before, alive until the grid shows the new master
  std::vector<bool> Enabled;  // per new section: ticked
  std::vector<int> OldToNew;  // per old section: the new one that continues it, or -1
  // Per old section read again: where each of its old entries went (Remapped tells which).
  std::vector<std::vector<uint32_t>> EntryMap;
  std::vector<bool> Remapped;
  std::vector<size_t> Reloaded;  // the new sections read again
};

// What the grid shows, as entries of the sections before a swap.
struct TShownEntries {
  bool EmptyRow = false;  // the one empty row of a search that found nothing
  std::vector<TItemRef> Refs;
  std::optional<TItemRef> Current;
};
