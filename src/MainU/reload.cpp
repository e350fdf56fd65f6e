// Live reload. The window watches Files.list, every section's file and the folders holding
// them. A file that changed and then stayed quiet is reloaded: its sections are read and
// ordered again by the start-up's loader on worker threads, and swapped in here on the GUI
// thread in one step that rebuilds Master and the search index before the old entries are
// freed, so the grid and a search never see a half-swapped glossary. What the swap needs that
// can be worked out beforehand (where the old entries went, the new master refs for one
// replaced section) is prepared on a worker over the sections as they are, which nothing
// changes until the swap, and the old entries are freed on a worker after it, so that a huge
// section does not hold the window. A changed Files.list is read again: sections whose whole
// line is unchanged keep their entries and tick, new ones join ticked as the settings file
// held them at start, gone ones leave.
//
// Reloads wait while a modal box is open and while the window closes; a changed Files.list
// also waits while the settings panel is shown. A newer change of a file that a reload is
// still reading supersedes it: that reading is abandoned. An error keeps what is loaded and is
// shown once; nothing is ever written.
#include "MainU/reload.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

#include "MainU/found_model.h"
#include "MainU/tmf.h"
#include "glossary_files/glossary_files.h"
#include "platform/app_services.h"
#include "platform/file_watch.h"
#include "platform/qt_cp1250.h"
#include "platform_core/error_text.h"

namespace {

constexpr int kQuietMs = 300;
constexpr uint32_t kGone = UINT32_MAX;

bool SameLine(const TTLlist& a, const TTLlist& b) {
  return a.Label == b.Label && a.Name == b.Name && a.FileName == b.FileName && a.Extra == b.Extra;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

QString ErrorLine(const QString& what, const char* error) {
  return QString::fromStdString(ErrorBoxText(what.toStdString() + error));
}

// Reads Files.list at `path` again into `list`; an empty or unreadable one is an error of `job`.
void ReadListAgain(TReloadState::TJob& job, const std::string& path, TTLarray& list) {
  try {
    ReadLines(list, path, -1);
    if (list.empty())
      job.Errors << QStringLiteral(
          "Seznam souborů Files.list neuvádí žádný soubor s překlady, zůstávají načteny "
          "dosavadní sekce.");
    else
      job.ListRead = true;
  } catch (const std::exception& e) {
    job.Errors << ErrorLine(QStringLiteral("Seznam souborů Files.list nelze znovu načíst: "),
                            e.what());
  }
}

// Puts the sections a reload leaves into its job, and a loader source for each one to read:
// a new one, or one whose file changed.
struct TReloadPlanner {
  TReloadPlanner(TReloadState::TJob& job, std::string texts) : Job(job), Texts(std::move(texts)) {}

  void Add(TReloadState::TPlanned planned) {
    const std::string path = SectionFilePath(Texts, planned.Head.FileName);
    if (planned.Old < 0 || Job.Paths.count(path) != 0) {
      planned.Source = static_cast<int>(Sources.size());
      Sources.push_back({path, planned.Head.Name});
    }
    Job.Sections.push_back(std::move(planned));
  }

  TReloadState::TJob& Job;
  const std::string Texts;
  std::vector<TSectionLoader::TSource> Sources;
};

// The sections of a Files.list read again: a line that stays continues its old section (the
// first unused one with the same whole line); ticked(old, name) gives each one's tick.
template <class Ticked>
void PlanFromList(TReloadPlanner& plan, TTLarray& list, const TTLarray& lists,
                  const Ticked& ticked) {
  std::vector<bool> taken(lists.size(), false);
  for (TTLlist& line : list) {
    TReloadState::TPlanned planned;
    planned.Head = std::move(line);
    for (size_t s = 0; s < lists.size(); ++s) {
      if (taken[s] || !SameLine(lists[s], planned.Head)) continue;
      taken[s] = true;
      planned.Old = static_cast<int>(s);
      break;
    }
    planned.Ticked = ticked(planned.Old, planned.Head.Name);
    plan.Add(std::move(planned));
  }
}

// The sections as loaded, each continuing itself with the tick `enabled` gives it.
void PlanFromLoaded(TReloadPlanner& plan, const TTLarray& lists, const std::vector<bool>& enabled) {
  for (size_t s = 0; s < lists.size(); ++s) {
    TReloadState::TPlanned planned;
    planned.Head = {lists[s].Label, lists[s].Name, lists[s].FileName, lists[s].Extra, {}};
    planned.Old = static_cast<int>(s);
    planned.Ticked = s < enabled.size() && enabled[s];
    plan.Add(std::move(planned));
  }
}

// For each entry of the ordered `before`, its position in the ordered `after` (same Orig and
// Tran), or kGone; incomplete once `cancel` is set.
std::vector<uint32_t> MapEntries(const TTLitems& before, const TTLitems& after,
                                 const std::atomic<bool>& cancel) {
  std::vector<uint32_t> map(before.size(), kGone);
  size_t j = 0;
  for (size_t i = 0; i < before.size(); ++i) {
    if (i % 65536 == 0 && cancel.load(std::memory_order_relaxed)) break;
    const auto key = std::pair(before.Orig(i), before.Tran(i));
    while (j < after.size() && std::pair(after.Orig(j), after.Tran(j)) < key) ++j;
    if (j < after.size() && std::pair(after.Orig(j), after.Tran(j)) == key)
      map[i] = static_cast<uint32_t>(j);
  }
  return map;
}

// The row of `found` (ascending master positions) that shows `pos`; row 0 when none does.
int RowOf(const std::vector<uint32_t>& found, uint32_t pos) {
  const auto at = std::lower_bound(found.begin(), found.end(), pos);
  return at != found.end() && *at == pos ? static_cast<int>(at - found.begin()) : 0;
}

// The worker's part of a reload: everything ApplyReload needs that depends only on `lists`
// (unchanged until then) and on what the job alone holds.
void PrepareSwap(const TTLarray& lists, TReloadState::TJob& job) {
  std::vector<int> reloaded;
  for (size_t i = 0; i < job.Sections.size(); ++i) {
    TReloadState::TPlanned& planned = job.Sections[i];
    if (!planned.Loaded || planned.Old < 0) continue;
    planned.EntryMap =
        MapEntries(lists[static_cast<size_t>(planned.Old)].Items, planned.Items, job.Cancel);
    reloaded.push_back(static_cast<int>(i));
  }
  // One section's new entries go into the master list in one pass; anything more is built
  // again at the swap (the old refs to other changed sections would read their new entries).
  if (!job.ListRead && reloaded.size() == 1 && !job.Cancel) {
    const TReloadState::TPlanned& planned = job.Sections[static_cast<size_t>(reloaded.front())];
    job.Refs = ReplaceSectionRefs(*job.OldRefs, lists, static_cast<size_t>(reloaded.front()),
                                  planned.Items, planned.Ticked);
    std::vector<size_t> sizes(lists.size());
    for (size_t s = 0; s < lists.size(); ++s)
      sizes[s] =
          static_cast<int>(s) == reloaded.front() ? planned.Items.size() : lists[s].Items.size();
    job.Places = TSearchIndex::PlacesOf(job.Refs, sizes);
    job.Replaced = reloaded.front();
  }
  job.OldRefs.reset();
}

}  // namespace

TReloadState::TJob::~TJob() {
  Loader.reset();
  Cancel = true;
  if (Prepare.joinable()) Prepare.join();
}

TReloadState::~TReloadState() {
  Job.reset();
  if (Disposer.joinable()) Disposer.join();
}

void TMF::StartWatching() {
  if (Reload) return;
  Reload = std::make_unique<TReloadState>();
  Reload->Watch = new TFileWatch(kQuietMs, this);
  connect(Reload->Watch, &TFileWatch::Settled, this,
          [this](const std::string& path) { FileSettled(path); });
  Reload->Retry = new QTimer(this);
  Reload->Retry->setSingleShot(true);
  Reload->Retry->setInterval(50);
  connect(Reload->Retry, &QTimer::timeout, this, [this] { ReloadStep(); });
  WatchPaths();
}

bool TMF::ReloadIdle() const {
  return !Reload || (Reload->Pending.empty() && !Reload->Job && Reload->Watch->Unsettled().empty());
}

void TMF::WatchPaths() {
  const std::string texts = TextsFolder(ProgramFolder);
  std::vector<std::string> files{FilesListPath(ProgramFolder)};
  std::vector<std::string> folders{FolderOf(FolderOf(texts + "x")), FolderOf(texts + "x")};
  for (const TTLlist& section : Lists) {
    files.push_back(SectionFilePath(texts, section.FileName));
    const std::string folder = FolderOf(files.back());
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  }
  Reload->Watch->SetPaths(files, folders);
}

void TMF::FileSettled(const std::string& path) {
  Reload->Pending.insert(path);
  // A newer change of a file still being read: that reload's result would be stale already,
  // so its reading is abandoned and its files are read again.
  if (Reload->Job && Reload->Job->Paths.count(path) && Reload->Job->Loader) {
    Reload->Pending.insert(Reload->Job->Paths.begin(), Reload->Job->Paths.end());
    Reload->Job.reset();
  }
  ReloadStep();
}

bool TMF::ReloadBlocked() const {
  return FormCloseDone || !isEnabled() || Reload->BoxOpen ||
         QApplication::activeModalWidget() != nullptr;
}

void TMF::ReloadStep() {
  if (!Reload) return;
  if (Reload->Job) {
    TReloadState::TJob& job = *Reload->Job;
    if (job.Loader) {
      for (size_t j = 0; j < job.Loader->Sources().size(); ++j)
        if (!job.Loader->Settled(j)) return;  // its last worker calls again
      TakeSections();
      return;
    }
    if (job.Prepare.joinable()) {
      if (!job.Prepared) return;  // it calls again when done
      job.Prepare.join();
    }
    if (ReloadBlocked() || (job.ListRead && !SetP->isHidden())) {
      Reload->Retry->start();
      return;
    }
    ApplyReload();
  }
  if (Reload->Pending.empty()) return;
  if (ReloadBlocked()) {
    Reload->Retry->start();
    return;
  }
  // The check list does not change under the user's hands.
  const std::string list = FilesListPath(ProgramFolder);
  std::vector<std::string> paths;
  for (const std::string& path : Reload->Pending)
    if (path != list || SetP->isHidden()) paths.push_back(path);
  if (paths.size() < Reload->Pending.size()) Reload->Retry->start();
  if (paths.empty()) return;
  for (const std::string& path : paths) Reload->Pending.erase(path);
  StartReload(paths);
}

void TMF::StartReload(const std::vector<std::string>& paths) {
  auto job = std::make_unique<TReloadState::TJob>();
  job->Paths.insert(paths.begin(), paths.end());
  TTLarray list;
  if (job->Paths.count(FilesListPath(ProgramFolder)))
    ReadListAgain(*job, FilesListPath(ProgramFolder), list);

  TReloadPlanner plan(*job, TextsFolder(ProgramFolder));
  if (job->ListRead) {
    PlanFromList(plan, list, Lists, [this](int old, const std::string& name) {
      if (old >= 0 && old < SearchWhere1->count())
        return SearchWhere1->item(old)->checkState() == Qt::Checked;
      return !StoredStates || StoredStates->Read(name);
    });
  } else {
    PlanFromLoaded(plan, Lists, MasterEnabled);
  }
  std::vector<TSectionLoader::TSource> sources = std::move(plan.Sources);

  if (sources.empty() && !job->ListRead) {
    // Nothing to read (a broken Files.list alone): what is loaded stays as it is.
    if (!job->Errors.isEmpty()) {
      Reload->BoxOpen = true;
      Services.ShowError(job->Errors.join(QLatin1Char('\n')));
      Reload->BoxOpen = false;
    }
    ReloadStep();
    return;
  }
  if (!sources.empty()) {
    // Each section done, on a worker: look again on this thread.
    job->Loader = std::make_unique<TSectionLoader>(std::move(sources), 0, [this](size_t) {
      QMetaObject::invokeMethod(
          this, [this] { ReloadStep(); }, Qt::QueuedConnection);
    });
  }
  Reload->Job = std::move(job);
  if (!Reload->Job->Loader) TakeSections();
  ReloadStep();
}

void TMF::TakeSections() {
  TReloadState::TJob& job = *Reload->Job;
  for (TReloadState::TPlanned& planned : job.Sections) {
    if (planned.Source < 0) continue;
    try {
      planned.Items = job.Loader->Take(static_cast<size_t>(planned.Source));
      planned.Loaded = true;
    } catch (const std::exception& e) {
      job.Errors << ErrorLine(QStringLiteral("Soubor s překlady sekce '") +
                                  Cp1250ToQString(planned.Head.Name) +
                                  QStringLiteral("' nelze znovu načíst: "),
                              e.what());
    }
  }
  job.Loader.reset();
  job.OldRefs = Master.SharedRefs();
  job.OldEnabled = MasterEnabled;
  // Lists stays as it is until this job is applied, which waits for the worker.
  job.Prepare = std::thread([this, &job] {
    PrepareSwap(Lists, job);
    job.Prepared = true;
    QMetaObject::invokeMethod(
        this, [this] { ReloadStep(); }, Qt::QueuedConnection);
  });
}

void TMF::ApplyReload() {
  TReloadSwap swap;
  swap.Job = std::move(Reload->Job);
  const TShownEntries shown = ShownEntries();
  MoveInSections(swap);
  if (swap.Job->ListRead) {
    SearchWhere1->clear();
    for (size_t i = 0; i < Lists.size(); ++i) AddSectionItem(Lists[i], swap.Enabled[i]);
  }
  TMaster oldMaster = SwapMaster(swap);
  ShowReloaded(shown, swap);
  // The old entries go on a worker: freeing a huge section takes a while.
  if (Reload->Disposer.joinable()) Reload->Disposer.join();
  Reload->Disposer =
      std::thread([gone = std::move(swap.Old), goneMaster = std::move(oldMaster)]() mutable {
        goneMaster = TMaster();
        gone.clear();
      });

  WatchPaths();
  const QStringList& errors = swap.Job->Errors;
  if (!errors.isEmpty()) {
    Reload->BoxOpen = true;
    Services.ShowError(errors.join(QLatin1Char('\n')));
    Reload->BoxOpen = false;
  }
  if (!Reload->Pending.empty()) Reload->Retry->start();
}

TShownEntries TMF::ShownEntries() const {
  TShownEntries shown;
  const std::vector<uint32_t>& found = Model->Found();
  shown.EmptyRow = found.empty() && Model->rowCount() == 1;
  shown.Refs.reserve(found.size());
  for (const uint32_t pos : found) shown.Refs.push_back(Master.Ref(pos));
  const int row = CurrentRow();
  if (row >= 0 && static_cast<size_t>(row) < shown.Refs.size()) shown.Current = shown.Refs[row];
  return shown;
}

// Lists becomes the job's sections: new entries where they were read, the old ones elsewhere.
void TMF::MoveInSections(TReloadSwap& swap) {
  TReloadState::TJob& job = *swap.Job;
  swap.Old = std::move(Lists);
  Lists = TTLarray();
  Lists.reserve(job.Sections.size());
  swap.OldToNew.assign(swap.Old.size(), -1);
  swap.EntryMap.resize(swap.Old.size());
  swap.Remapped.assign(swap.Old.size(), false);
  for (size_t i = 0; i < job.Sections.size(); ++i) {
    TReloadState::TPlanned& planned = job.Sections[i];
    // A section that stays keeps its tick as last applied: the settings panel may have been
    // confirmed while the files were read.
    if (planned.Old >= 0 && static_cast<size_t>(planned.Old) < MasterEnabled.size())
      planned.Ticked = MasterEnabled[static_cast<size_t>(planned.Old)];
    TTLlist section = std::move(planned.Head);
    const bool loaded = planned.Loaded;
    if (loaded) section.Items = std::move(planned.Items);
    if (planned.Old >= 0) {
      const auto s = static_cast<size_t>(planned.Old);
      swap.OldToNew[s] = static_cast<int>(i);
      if (loaded) {
        swap.EntryMap[s] = std::move(planned.EntryMap);
        swap.Remapped[s] = true;
        swap.Reloaded.push_back(i);
      } else {
        section.Items = std::move(swap.Old[s].Items);
      }
    } else if (!loaded) {
      section.Items.Reset(section.Name);
    }
    Lists.push_back(std::move(section));
    swap.Enabled.push_back(planned.Ticked);
  }
}

// Master and the search index over the new Lists; gives the old master list.
TMaster TMF::SwapMaster(TReloadSwap& swap) {
  TReloadState::TJob& job = *swap.Job;
  const std::vector<bool>& enabled = swap.Enabled;
  // Master in one pass holds while it is built with the check states wanted, and the refs
  // prepared on the worker while it still is what they were made from (the settings panel
  // may have rebuilt it meanwhile).
  const bool sameTicks = MasterEnabled == enabled;
  TMaster next;
  const bool prepared = sameTicks && job.Replaced >= 0 && job.OldEnabled == enabled;
  if (prepared)
    next = TMaster(&Lists, std::move(job.Refs));
  else if (sameTicks && !job.ListRead && swap.Reloaded.size() == 1)
    next = ReplaceSection(Master, Lists, swap.Reloaded.front(), enabled[swap.Reloaded.front()]);
  else
    next = BuildMaster(Lists, enabled);
  TMaster oldMaster = std::exchange(Master, std::move(next));
  if (prepared) {
    Index.SetMaster(Master, std::move(job.Places));
  } else {
    // Sections read again are added again; after a new Files.list every index may differ.
    if (job.ListRead)
      for (size_t i = 0; i < Lists.size(); ++i) Index.AddSection(i, Lists[i]);
    else
      for (const size_t i : swap.Reloaded) Index.AddSection(i, Lists[i]);
    Index.SetMaster(Master);
  }
  MasterEnabled = enabled;
  CheckedGlossaryChanged();
  return oldMaster;
}

// The grid after the swap: the bold query searched again, or the rows shown that still exist.
void TMF::ShowReloaded(const TShownEntries& shown, const TReloadSwap& swap) {
  // Where an entry of the old sections stands in the new master list.
  auto newPos = [&](const TItemRef& ref) {
    const int s = swap.OldToNew[ref.Section];
    if (s < 0) return kGone;
    const uint32_t item =
        swap.Remapped[ref.Section] ? swap.EntryMap[ref.Section][ref.Item] : ref.Item;
    return item == kGone ? kGone : Index.MasterPos(static_cast<size_t>(s), item);
  };
  const uint32_t currentPos = shown.Current ? newPos(*shown.Current) : kGone;

  if (ForSearch->font().bold()) {
    // The last search, again: its exact matches as SearchClick selects them, but nothing goes
    // to the clipboard (nobody asked for a copy).
    TSearchResult result = Index.Search(QueryText(), CurrentOptions());
    if (result.Found.empty()) {
      ShowEmptyRow();
    } else {
      Model->ShowFound(std::move(result.Found));
      const std::optional<uint32_t> answer = AnswerPosition(result);
      MakeCurrent(answer ? static_cast<int>(*answer) : RowOf(Model->Found(), currentPos));
    }
  } else if (!shown.EmptyRow) {
    // The box was edited since: no search; the rows shown stay, as far as they still exist.
    std::vector<uint32_t> rows;
    rows.reserve(shown.Refs.size());
    for (const TItemRef& ref : shown.Refs)
      if (const uint32_t pos = newPos(ref); pos != kGone) rows.push_back(pos);
    Model->ShowFound(std::move(rows));
    if (Model->rowCount() > 0) MakeCurrent(RowOf(Model->Found(), currentPos));
  }
}
