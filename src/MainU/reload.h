// The main window's live reload state: the watch over the glossary's files, the changes that
// wait, and the reload under way on worker threads (see reload.cpp).
#pragma once

#include <QStringList>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ListService/ttl_types.h"
#include "glossary_files/section_loader.h"

class QTimer;
class TFileWatch;

struct TReloadState {
  // One section of the section list as a reload leaves it.
  struct TPlanned {
    TTLlist Head;     // Label, Name, FileName, Extra; no entries
    int Old = -1;     // the section of Lists it continues (its entries, its tick), or -1
    int Source = -1;  // the loader's source that gives its new entries, or -1
    bool Ticked = true;
  };
  struct TJob {
    bool ListRead = false;  // Files.list was read again: the check list follows Sections
    std::vector<TPlanned> Sections;
    std::set<std::string> Paths;  // the changed files this reload took
    QStringList Errors;           // met while reading Files.list
    std::unique_ptr<TSectionLoader> Loader;
  };

  TFileWatch* Watch = nullptr;
  // Looks again at changes that wait for a box, the settings panel or a reload under way.
  QTimer* Retry = nullptr;
  std::set<std::string> Pending;  // settled files not reloaded yet, one entry per file
  std::unique_ptr<TJob> Job;
  // Loaders of superseded reloads, dropped once their workers are done.
  std::vector<std::unique_ptr<TSectionLoader>> Retired;
  bool BoxOpen = false;  // the reload's own error box
};
