/*
 * Runs the check of one file and keeps the table in step with it. Start() puts a new TCheckRun
 * into Run and asks the host for the glossary; StartWorker() then hands both to a worker, and
 * Deliver() takes the outcome back on the GUI thread. Both later steps carry the run they belong
 * to and do nothing once Run is another, so comparing the pointers is what sorts out late answers.
 * The table, Shown and the summary change only when a check succeeds, so a stopped or failed one
 * leaves the last findings usable.
 */
#include "MainU/check_window.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>
#include <tuple>

#include "platform/app_services.h"
#include "platform/clipboard.h"
#include "platform/file_watch.h"
#include "platform/qt_cp1250.h"
#include "platform_core/atomic_file.h"

namespace {

// The glossary's files settle after the same quiet time.
constexpr int kQuietMs = 300;

// The grouping is always the Czech one, whatever the system's locale.
QString Grouped(long long n) { return QLocale(QLocale::Czech, QLocale::CzechRepublic).toString(n); }

// What identifies a finding across two checks of the file: the string (its id, or its source
// where it has none), its plural form and the term.
auto FindingKey(const TFinding& finding) {
  // HasId is part of the key, so a string whose id is "Open" is not mistaken for one without an id
  // whose source text is "Open".
  return std::make_tuple(finding.HasId, finding.HasId ? finding.Id : finding.Source, finding.Plural,
                         finding.Term);
}

bool IsJsonName(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == QLatin1String("json") || suffix == QLatin1String("jsonl");
}

}  // namespace

QString SummaryLine(const TCheckSummary& summary) {
  return QStringLiteral("Zkontrolováno %1 řetězců, %2 nálezů, %3 nepřeložených, %4 vynechaných")
      .arg(Grouped(summary.Strings), Grouped(summary.Findings), Grouped(summary.Untranslated),
           Grouped(summary.Skipped));
}

TCheckWindow::TCheckWindow(QString path, THost host, QWidget* parent)
    : QWidget(parent, Qt::Window), FilePath(std::move(path)), Host(std::move(host)) {
  setObjectName(QStringLiteral("CheckWindow"));
  // Closing deletes the window, and its destructor is what abandons a check under way.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromUtf8(kCheckCaption) + QStringLiteral(" – ") +
                 QFileInfo(FilePath).fileName());
  // The table is built first because the next two calls use it: BuildRows() puts it in the layout
  // and PlaceOnScreen() sets its column widths.
  BuildTable();
  BuildRows();
  PlaceOnScreen();
  // The bar polls the run's counters, so the worker needs to send no event for each string.
  ProgressTimer = new QTimer(this);
  ProgressTimer->setInterval(50);
  connect(ProgressTimer, &QTimer::timeout, this, [this] { ShowProgress(); });
  Watch = new TFileWatch(kQuietMs, this);
  const std::string file = FilePath.toStdString();
  Watch->SetPaths({file}, {QFileInfo(FilePath).absolutePath().toStdString()});
  connect(Watch, &TFileWatch::Settled, this, [this] { FileSettled(); });
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
}

TCheckWindow::~TCheckWindow() {
  // The worker goes on alone until it sees the cancel; its outcome is dropped.
  if (Run) Run->Abandon();
}

void TCheckWindow::BuildTable() {
  Model = new TFindingsModel(this);
  Table = new QTableView(this);
  Table->setObjectName(QStringLiteral("Findings"));
  Table->setModel(Model);
  Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  Table->setSelectionMode(QAbstractItemView::SingleSelection);
  Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Table->setWordWrap(false);
  Table->setTabKeyNavigation(false);
  // Fixed row heights: measuring half a million rows would take seconds at every change.
  QHeaderView* rows = Table->verticalHeader();
  rows->hide();
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setDefaultSectionSize(20);
  QHeaderView* header = Table->horizontalHeader();
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setStretchLastSection(true);
  // Set before sorting is enabled, because setSortingEnabled(true) sorts at once by the column and
  // order of the indicator.
  header->setSortIndicator(0, Qt::AscendingOrder);
  Table->setSortingEnabled(true);
  Table->installEventFilter(this);
  connect(Table, &QAbstractItemView::doubleClicked, this, [this] { ShowCurrentTerm(); });
}

void TCheckWindow::BuildRows() {
  Progress = new QProgressBar(this);
  Progress->setObjectName(QStringLiteral("Progress"));
  StopButton = new QPushButton(QStringLiteral("Zastavit"), this);
  StopButton->setObjectName(QStringLiteral("Stop"));
  connect(StopButton, &QPushButton::clicked, this, [this] { StopClick(); });
  FilterBox = new QLineEdit(this);
  FilterBox->setObjectName(QStringLiteral("Filter"));
  connect(FilterBox, &QLineEdit::textChanged, this,
          [this](const QString& text) { Model->SetFilter(text); });
  Summary = new QLabel(this);
  Summary->setObjectName(QStringLiteral("Summary"));
  Summary->setTextFormat(Qt::PlainText);
  SaveButton = new QPushButton(QStringLiteral("Uložit…"), this);
  SaveButton->setObjectName(QStringLiteral("Save"));
  // There is nothing to save until ShowFindings() has shown a first result.
  SaveButton->setEnabled(false);
  connect(SaveButton, &QPushButton::clicked, this,
          [this] { RunHandler(*Host.Services, [this] { SaveClick(); }); });
  AgainButton = new QPushButton(QStringLiteral("Znovu"), this);
  AgainButton->setObjectName(QStringLiteral("Again"));
  connect(AgainButton, &QPushButton::clicked, this, [this] { Start(); });
  CloseButton = new QPushButton(QStringLiteral("Zavřít"), this);
  CloseButton->setObjectName(QStringLiteral("Close"));
  connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);

  auto* top = new QHBoxLayout;
  top->addWidget(Progress, 1);
  top->addWidget(StopButton);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(SaveButton);
  buttons->addWidget(AgainButton);
  buttons->addWidget(CloseButton);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top);
  all->addWidget(FilterBox);
  all->addWidget(Table, 1);
  all->addWidget(Summary);
  all->addLayout(buttons);
}

void TCheckWindow::PlaceOnScreen() {
  // A fixed share of the screen at each opening; nothing of it is stored.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  // An available area of 1920 x 1040 gives a window of 1344 x 624. The size must be set before the
  // columns, whose widths are taken from width().
  resize(area.width() * 7 / 10, area.height() * 6 / 10);
  // Percentages of the window's width, 100 together: at 1344 pixels the first column gets 188. A
  // column added to kFindingColumns without a share here would get width 0.
  const int widths[kFindingColumns] = {14, 12, 22, 26, 26};
  for (int c = 0; c < kFindingColumns; ++c) Table->setColumnWidth(c, width() * widths[c] / 100);
}

void TCheckWindow::Start() {
  if (Run) Run->Abandon();
  // A new object rather than the old one reset: an abandoned worker may still be writing its
  // counters and must keep seeing its own Cancel.
  Run = std::make_shared<TCheckRun>();
  // Busy until the check knows how many strings the file holds.
  Progress->setRange(0, 0);
  Progress->setFormat(QString());
  StopButton->setEnabled(true);
  ProgressTimer->start();
  const std::shared_ptr<TCheckRun> run = Run;
  // The host may answer within this call when the glossary is already copied, so Run and the bar
  // have to be ready before it.
  Host.Glossary(this, [this, run](std::shared_ptr<TCheckGlossarySource> source) {
    StartWorker(run, std::move(source));
  });
}

void TCheckWindow::StartWorker(const std::shared_ptr<TCheckRun>& run,
                               std::shared_ptr<TCheckGlossarySource> source) {
  // Stopped or started again while the glossary was copied.
  if (run != Run) return;
  // The callback holds a bare pointer to the window. That holds up because the destructor abandons
  // the run, which clears the receiver, and Qt discards events already queued for a deleted
  // object.
  StartCheckWorker(
      run, this, std::move(source), FilePath, TCheckOptions{}, Host.Check,
      [this, run](std::shared_ptr<TCheckOutcome> outcome) { Deliver(run, std::move(outcome)); });
}

void TCheckWindow::StopClick() {
  if (!Run) return;
  // An abandoned run delivers nothing, so Deliver() will not end it; EndRun() has to be called
  // here.
  Run->Abandon();
  EndRun(false);
}

void TCheckWindow::EndRun(bool finished) {
  // The last timer tick may be older than the final counts. ShowProgress() reads them from Run, so
  // it must come before the reset.
  if (finished) ShowProgress();
  Run.reset();
  ProgressTimer->stop();
  // A maximum of 0 means that the bar is still in its busy state because no total came, as for a
  // file without strings. It would go on moving, so it gets a real range: full when finished,
  // empty when stopped. A bar that already counts keeps its place.
  if (Progress->maximum() == 0) {
    Progress->setRange(0, 1);
    Progress->setValue(finished ? 1 : 0);
  }
  StopButton->setEnabled(false);
}

void TCheckWindow::GlossaryChanged() {
  if (!Gone) Start();
}

void TCheckWindow::ShowProgress() {
  if (!Run) return;
  const long long total = Run->Total;
  const long long done = Run->Done;
  // Until the worker reports a total, the bar stays busy and the division below is avoided.
  if (total <= 0) return;
  // Per mille, so that any count fits the bar's int range.
  Progress->setRange(0, 1000);
  // The division rounds down: 1,499 of 6,000 gives 249, and 1000 is reached only when all strings
  // are done.
  Progress->setValue(static_cast<int>(done * 1000 / total));
  Progress->setFormat(Grouped(done) + QStringLiteral(" / ") + Grouped(total));
}

void TCheckWindow::Deliver(const std::shared_ptr<TCheckRun>& run,
                           std::shared_ptr<TCheckOutcome> outcome) {
  // An outcome of a run that was stopped or replaced meanwhile is stale.
  if (run != Run) return;
  // Ended before the message box opens, so that the timer and the Stop button do not stay active
  // for a finished check while the box waits for its answer.
  EndRun(outcome->State == TCheckOutcome::TState::Done);
  if (outcome->State == TCheckOutcome::TState::Failed) {
    Host.Services->MessageBox(outcome->Error, QString::fromUtf8(kCheckCaption), TMsgButtons::Ok,
                              TMsgIcon::Error);
  } else if (outcome->State == TCheckOutcome::TState::Done) {
    ShowFindings(*outcome);
  }
  emit CheckShown();
}

void TCheckWindow::ShowFindings(TCheckOutcome& outcome) {
  // The key and the column are taken before SetFindings() replaces the list, as the old pointer
  // and index mean nothing afterwards.
  std::optional<decltype(FindingKey(TFinding{}))> current;
  if (const TFinding* finding = Model->FindingAt(Table->currentIndex().row()))
    current = FindingKey(*finding);
  // Without a current cell column() is -1, which becomes the first column.
  const int column = std::max(0, Table->currentIndex().column());
  Model->SetFindings(std::move(outcome.Result.Findings), std::move(outcome.Rows));
  Shown = outcome.Result.Summary;
  // A finished check has read the file, so the note that it disappeared no longer applies.
  Gone = false;
  ShowSummary();
  SaveButton->setEnabled(true);
  if (!current) return;
  const std::vector<TFinding>& findings = Model->Findings();
  // The first match wins if several findings share a key. The index i counts in the findings, not
  // in the sorted and filtered table, so RowOfFinding() translates it; a negative row means there
  // is nothing to select.
  for (size_t i = 0; i < findings.size(); ++i) {
    if (FindingKey(findings[i]) != *current) continue;
    const int row = Model->RowOfFinding(i);
    if (row >= 0) Table->setCurrentIndex(Model->index(row, column));
    break;
  }
}

void TCheckWindow::ShowSummary() {
  // Before the first result there is no summary, so a file that is gone by then gets the note
  // alone, without the dash.
  QString line = Shown ? SummaryLine(*Shown) : QString();
  if (Gone)
    line = line.isEmpty() ? QStringLiteral("Soubor zmizel")
                          : line + QStringLiteral(" – Soubor zmizel");
  Summary->setText(line);
}

void TCheckWindow::FileSettled() {
  // A folder that has taken the file's name counts as gone too. Gone then holds back
  // GlossaryChanged() until the file settles again or a check succeeds.
  Gone = !QFileInfo(FilePath).isFile();
  if (!Gone) {
    Start();
    return;
  }
  // The table stays as it was; a check under way would only fail on the missing file.
  if (Run) {
    Run->Abandon();
    EndRun(false);
  }
  ShowSummary();
}

void TCheckWindow::SaveClick() {
  if (!Shown) return;
  const QString path = Host.Services->ChooseSaveFile(
      QString::fromUtf8(kCheckCaption), QStringLiteral("TSV (*.tsv);;JSON Lines (*.jsonl *.json)"));
  if (path.isEmpty()) return;
  // The writers take a list of results, so the window's one result is wrapped in a list. During a
  // new check this still saves the result on show, since the findings and Shown are replaced
  // together.
  std::vector<TCheckResult> results(1);
  results[0].Findings = Model->Findings();
  results[0].Summary = *Shown;
  const QByteArray bytes =
      IsJsonName(path) ? FindingsAsJsonLines(results, *Shown) : FindingsAsTsv(results);
  // A nonzero result is an errno value; strerror words it in the local encoding, hence
  // fromLocal8Bit below.
  const int error =
      ReplaceFileAtomically(path.toStdString(), {bytes.constData(), size_t(bytes.size())});
  if (error != 0)
    Host.Services->MessageBox(QStringLiteral("Soubor %1 nelze uložit: %2")
                                  .arg(path, QString::fromLocal8Bit(std::strerror(error))),
                              QString::fromUtf8(kCheckCaption), TMsgButtons::Ok, TMsgIcon::Error);
}

bool TCheckWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Table && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Only Ctrl and Alt are ruled out. Testing for no modifiers at all would lose the keypad's
    // Enter, which arrives with KeypadModifier.
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && plain) {
      ShowCurrentTerm();
      return true;
    }
    // Taken before the table sees it, because a Qt item view answers Copy itself with the text of
    // the current cell.
    if (key->matches(QKeySequence::Copy)) {
      RunHandler(*Host.Services, [this] { CopyExpected(); });
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TCheckWindow::ShowCurrentTerm() {
  const TFinding* finding = Model->FindingAt(Table->currentIndex().row());
  // Calling an empty std::function would throw, so a host without ShowTerm is simply not asked.
  if (finding && Host.ShowTerm) Host.ShowTerm(finding->Term);
}

void TCheckWindow::CopyExpected() {
  const TFinding* finding = Model->FindingAt(Table->currentIndex().row());
  // A finding without an expected translation leaves the clipboard as it was.
  if (!finding || finding->Expected.empty()) return;
  Host.Services->Clipboard().PutText(QStringToCp1250(finding->Expected.front().Translation));
}
