// The term check off the GUI thread. The window copies the checked sections' entries from its
// master list into one buffer (a memory copy, cheap on the GUI thread); a worker turns them
// into the term glossary the first time a check needs it, checks the file and prepares the
// table's rows, then hands the outcome back to the window through its event queue. Closing a
// window never waits for its worker: the worker's state is shared, and an outcome for a window
// that is gone is dropped.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ListService/ordering.h"
#include "MainU/findings_model.h"
#include "term_check/term_check.h"

// The checked sections' entries in master order, and the term glossary built over them once.
// The GUI thread copies the entries in parts (CopyFrom), between which it handles events.
class TCheckGlossarySource final : public TCheckEntryView {
 public:
  // An empty copy over the sections `lists`; `sectionNames` are the Names of the checked ones.
  TCheckGlossarySource(const TTLarray& lists, const std::vector<std::string>& sectionNames);
  TCheckGlossarySource(const TCheckGlossarySource&) = delete;
  TCheckGlossarySource& operator=(const TCheckGlossarySource&) = delete;
  ~TCheckGlossarySource() override;

  // Copies up to `count` more entries of `master` (Windows-1250); true once all are copied.
  // `master` must be the same list at every call.
  bool CopyFrom(const TMaster& master, size_t count);

  // The entries as the check reads them (Windows-1250), in master order.
  size_t size() const override { return Cuts.size(); }
  std::string_view Orig(size_t i) const override;
  std::string_view Tran(size_t i) const override;
  std::string_view Sect(size_t i) const override;
  // The Names of the checked sections, in list order.
  QStringList Sections() const;
  // The term glossary, built on the first call; other threads asking meanwhile wait for it.
  const TTermGlossary& Glossary();

 private:
  struct TCut {
    size_t Start;
    uint32_t OrigLength;
    uint32_t TranLength;
    uint32_t Section;
  };
  std::string Text;
  std::vector<TCut> Cuts;
  std::vector<std::string> SectNames;  // by section index of the whole list
  QStringList SectionNames;            // the checked ones, in list order
  std::once_flag Once;
  std::unique_ptr<TTermGlossary> Built;
};

// What runs the check: the real one is CheckTranslatedFile over source.Glossary(); tests put a
// scripted one in its place.
using TCheckFunction = std::function<TCheckResult(
    TCheckGlossarySource& source, const QString& path, const TCheckOptions& options,
    const std::atomic<bool>* cancel, const std::function<void(TCheckProgress)>& progress)>;

TCheckResult RunTermCheck(TCheckGlossarySource& source, const QString& path,
                          const TCheckOptions& options, const std::atomic<bool>* cancel,
                          const std::function<void(TCheckProgress)>& progress);

struct TCheckOutcome {
  enum class TState { Done, Failed, Cancelled };
  TState State = TState::Done;
  QString Error;  // Failed: the one line to show
  TCheckResult Result;
  std::vector<TFindingRow> Rows;  // the table's rows of Result.Findings
};

// One check under way, shared by the window and its worker.
class TCheckRun {
 public:
  std::atomic<bool> Cancel{false};
  std::atomic<long long> Done{0};
  std::atomic<long long> Total{0};

  // Stops the check and drops its outcome (the window is gone or starts another run).
  void Abandon();

  // Guards Receiver: the worker posts its outcome to it under the lock.
  std::mutex Lock;
  QObject* Receiver = nullptr;
};

// Checks `path` on a thread of its own (never joined) and calls `deliver` with the outcome on
// `receiver`'s thread, unless the run was abandoned or `receiver` is gone by then.
void StartCheckWorker(const std::shared_ptr<TCheckRun>& run, QObject* receiver,
                      std::shared_ptr<TCheckGlossarySource> source, QString path,
                      TCheckOptions options, TCheckFunction check,
                      std::function<void(std::shared_ptr<TCheckOutcome>)> deliver);
