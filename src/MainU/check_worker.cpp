/*
 * Holds a private copy of the glossary's entries and runs checks over it on detached threads. The
 * GUI thread fills the source through CopyFrom() until it returns true; only then may Glossary()
 * be called, since the entries are read back without a lock. One source can serve many checks,
 * while each check has its own TCheckRun, whose Cancel flag stops the work and whose Lock decides
 * whether the outcome is still posted.
 */
#include "MainU/check_worker.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "ListService/ordering.h"
#include "platform/qt_cp1250.h"

TCheckGlossarySource::TCheckGlossarySource(const TTLarray& lists,
                                           const std::vector<std::string>& sectionNames) {
  // Names of all sections are kept, not just the checked ones, because each entry stores its
  // section's index in the whole list.
  for (const TTLlist& section : lists) SectNames.emplace_back(section.Items.Sect());
  for (const std::string& name : sectionNames) SectionNames << Cp1250ToQString(name);
}

bool TCheckGlossarySource::CopyFrom(const TMaster& master, size_t count) {
  if (Cuts.empty()) Cuts.reserve(master.size());
  // The number of cuts made so far is also the place to resume, so no separate position is kept.
  const size_t end = std::min(master.size(), Cuts.size() + count);
  for (size_t pos = Cuts.size(); pos < end; ++pos) {
    const std::string_view orig = master.Orig(pos);
    const std::string_view tran = master.Tran(pos);
    // Offsets are stored instead of views, because Text may move as it grows. With 10 bytes in
    // Text, "dog" and "pes" give Start 10 and lengths 3 and 3: Orig reads from 10, Tran from 13,
    // and the next entry starts at 16.
    Cuts.push_back({Text.size(), static_cast<uint32_t>(orig.size()),
                    static_cast<uint32_t>(tran.size()),
                    static_cast<uint32_t>(master.Ref(pos).Section)});
    Text.append(orig);
    Text.append(tran);
  }
  return Cuts.size() == master.size();
}

TCheckGlossarySource::~TCheckGlossarySource() = default;

std::string_view TCheckGlossarySource::Orig(size_t i) const {
  return std::string_view(Text).substr(Cuts[i].Start, Cuts[i].OrigLength);
}

std::string_view TCheckGlossarySource::Tran(size_t i) const {
  return std::string_view(Text).substr(Cuts[i].Start + Cuts[i].OrigLength, Cuts[i].TranLength);
}

std::string_view TCheckGlossarySource::Sect(size_t i) const { return SectNames[Cuts[i].Section]; }

QStringList TCheckGlossarySource::Sections() const { return SectionNames; }

const TTermGlossary& TCheckGlossarySource::Glossary() {
  // If the build throws, call_once leaves the flag unset and the next caller tries again.
  std::call_once(Once, [this] { Built = std::make_unique<TTermGlossary>(*this, SectionNames); });
  return *Built;
}

TCheckResult RunTermCheck(TCheckGlossarySource& source, const QString& path,
                          const TCheckOptions& options, const std::atomic<bool>* cancel,
                          const std::function<void(TCheckProgress)>& progress) {
  return CheckTranslatedFile(source.Glossary(), path, options, cancel, progress);
}

void TCheckRun::Abandon() {
  // Set before the lock is taken, so the worker can stop early. Once this returns, nothing more is
  // posted to the receiver, which the window's destructor relies on.
  Cancel = true;
  const std::lock_guard<std::mutex> hold(Lock);
  Receiver = nullptr;
}

namespace {

std::shared_ptr<TCheckOutcome> CheckOnWorker(TCheckRun& run, TCheckGlossarySource& source,
                                             const QString& path, TCheckOptions options,
                                             const TCheckFunction& check) {
  auto outcome = std::make_shared<TCheckOutcome>();
  options.Read.Cancel = &run.Cancel;
  // An exception leaving a detached thread would end the whole program, so failures become a state
  // of the outcome.
  try {
    outcome->Result = check(source, path, options, &run.Cancel, [&run](TCheckProgress progress) {
      run.Total = progress.Total;
      run.Done = progress.Done;
    });
    outcome->Rows = MakeFindingRows(outcome->Result.Findings, &run.Cancel);
    // A cancel may also end the work without an exception and leave the rows incomplete, so the
    // flag is checked once more.
    if (run.Cancel) outcome->State = TCheckOutcome::TState::Cancelled;
  } catch (const ETranslatedCancelled&) {
    outcome->State = TCheckOutcome::TState::Cancelled;
  } catch (const std::exception& e) {
    outcome->State = TCheckOutcome::TState::Failed;
    outcome->Error = QString::fromUtf8(e.what());
  }
  return outcome;
}

}  // namespace

void StartCheckWorker(const std::shared_ptr<TCheckRun>& run, QObject* receiver,
                      std::shared_ptr<TCheckGlossarySource> source, QString path,
                      TCheckOptions options, TCheckFunction check,
                      std::function<void(std::shared_ptr<TCheckOutcome>)> deliver) {
  {
    const std::lock_guard<std::mutex> hold(run->Lock);
    run->Receiver = receiver;
  }
  std::thread([run, source = std::move(source), path = std::move(path),
               options = std::move(options), check = std::move(check),
               deliver = std::move(deliver)]() mutable {
    // The check runs before the lock is taken; otherwise Abandon() would block the GUI thread
    // until it ended.
    std::shared_ptr<TCheckOutcome> outcome = CheckOnWorker(*run, *source, path, options, check);
    const std::lock_guard<std::mutex> hold(run->Lock);
    // Posted under the lock: the window clears Receiver under it before it goes, and Qt drops
    // the events of an object that is deleted before they are handled.
    if (run->Receiver && !run->Cancel)
      QMetaObject::invokeMethod(
          run->Receiver, [deliver = std::move(deliver), outcome] { deliver(outcome); },
          Qt::QueuedConnection);
  }).detach();
}
