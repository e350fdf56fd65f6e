// The check window: the term check of one translated file, beside the main window and not
// modal. The check runs on a worker (check_worker.h) while a progress bar counts the strings
// done; its findings fill a sortable, filterable table (findings_model.h) with one summary line
// under it. The file is watched as the glossary's files are: each time it is saved and has
// settled, the check runs again and the table is replaced, keeping the sort, the filter and
// the current finding where it is still there; a file that disappears leaves the table as it
// was. Double-click or Enter shows a finding's term in the main window, Ctrl+C copies its first
// expected translation. Closing never waits for a check under way; nothing is stored.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "MainU/check_worker.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;
class TAppServices;
class TFileWatch;

// The caption of the window and of its boxes.
inline constexpr char kCheckCaption[] = "Kontrola termínů";

class TCheckWindow final : public QWidget {
  Q_OBJECT

 public:
  // What the window needs of the main window.
  struct THost {
    TAppServices* Services = nullptr;
    // Calls `ready` with the glossary of the checked sections as the main window holds it,
    // now or once it is copied, unless `context` is gone by then.
    std::function<void(QObject* context,
                       std::function<void(std::shared_ptr<TCheckGlossarySource>)> ready)>
        Glossary;
    TCheckFunction Check;
    // Shows `term` in the main window and brings it to the front.
    std::function<void(const QString& term)> ShowTerm;
  };

  // A window for the file at `path` (UTF-8); `parent` is the main window, which it closes
  // with. The check starts with Start().
  TCheckWindow(QString path, THost host, QWidget* parent);
  ~TCheckWindow() override;

  const QString& Path() const { return FilePath; }
  bool Running() const { return Run != nullptr; }
  // The run under way, watched by benchmarks: it expires once its worker has ended.
  std::weak_ptr<TCheckRun> CurrentRun() const { return Run; }

  // Runs the check (again), abandoning one under way ("Znovu" and each settled change).
  void Start();
  // "Zastavit": abandons the check under way; the table stays as it was.
  void StopClick();
  // "Uložit…": the findings as TSV, or JSON Lines for a name ending in .json or .jsonl.
  void SaveClick();
  // The glossary was reloaded or other sections were ticked: checks again (unless the file is
  // gone).
  void GlossaryChanged();

  QProgressBar* Progress = nullptr;
  QPushButton* StopButton = nullptr;
  QLineEdit* FilterBox = nullptr;
  QTableView* Table = nullptr;
  QLabel* Summary = nullptr;
  QPushButton* SaveButton = nullptr;
  QPushButton* AgainButton = nullptr;
  QPushButton* CloseButton = nullptr;
  TFindingsModel* Model = nullptr;

 signals:
  // A check's outcome has been shown (findings, or its error box answered).
  void CheckShown();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildTable();
  void BuildRows();
  void PlaceOnScreen();
  void StartWorker(const std::shared_ptr<TCheckRun>& run,
                   std::shared_ptr<TCheckGlossarySource> source);
  void Deliver(const std::shared_ptr<TCheckRun>& run, std::shared_ptr<TCheckOutcome> outcome);
  void ShowFindings(TCheckOutcome& outcome);
  void ShowProgress();
  void ShowSummary();
  // The run is over: the bar shows where it ended, full when `finished`.
  void EndRun(bool finished);
  void FileSettled();
  void ShowCurrentTerm();
  void CopyExpected();

  QString FilePath;
  THost Host;
  std::shared_ptr<TCheckRun> Run;
  std::optional<TCheckSummary> Shown;  // the summary of the findings shown
  bool Gone = false;                   // the file disappeared since
  TFileWatch* Watch = nullptr;
  QTimer* ProgressTimer = nullptr;
};

// "Zkontrolováno N řetězců, N nálezů, N nepřeložených, N vynechaných", numbers grouped as
// Czech groups them.
QString SummaryLine(const TCheckSummary& summary);
