// Starting the term check from the main window: the grid menu's "Zkontrolovat překlad… (F7)",
// F7 wherever the focus is, and translated files dropped on the window. Each file gets one
// check window; the window's double-click comes back here as a search that never copies.
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

#include <thread>

#include "MainU/check_window.h"
#include "MainU/tmf.h"
#include "platform/app_services.h"
#include "platform/qt_cp1250.h"

namespace {

const char kTranslationsFilter[] = "Překlady (*.po *.xlf *.xliff *.csv *.tsv *.txt)";

// Goes by the suffix after the last dot, in any letter case: "cs.PO" passes, "cs.po.bak" does not,
// since its suffix is "bak".
bool IsCheckableName(const QString& path) {
  static const QStringList kinds = {"po", "xlf", "xliff", "csv", "tsv", "txt"};
  return kinds.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

// The local files that a drag carries; empty when it carries anything else.
QStringList DraggedFiles(const QMimeData* data) {
  QStringList files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    // One address that is not a local file refuses the whole drag, including the files gathered
    // before it.
    if (!url.isLocalFile()) return {};
    files << url.toLocalFile();
  }
  return files;
}

}  // namespace

void TMF::BuildCheckStart() {
  CheckFunction = RunTermCheck;
  GridCheckFile = GridMenu->addAction(QStringLiteral("Zkontrolovat překlad… (F7)"));
  GridCheckFile->setObjectName(QStringLiteral("GridCheckFile"));
  connect(GridCheckFile, &QAction::triggered, this, [this] { RunAsHandler(&TMF::CheckFileClick); });
  auto* key = new QShortcut(QKeySequence(Qt::Key_F7), this);
  key->setContext(Qt::WindowShortcut);
  connect(key, &QShortcut::activated, this, [this] { RunAsHandler(&TMF::CheckFileClick); });
  setAcceptDrops(true);
}

void TMF::CheckFileClick() {
  // The user takes a while to pick the file: time enough to index a big glossary.
  PrepareCheckGlossary();
  const QString path = Services.ChooseOpenFile(QString::fromUtf8(kCheckCaption),
                                               QString::fromUtf8(kTranslationsFilter));
  if (!path.isEmpty()) CheckFile(path);
}

void TMF::CheckFile(const QString& path) {
  const QFileInfo file(path);
  // A folder can be named like a translation ("old.po"), so the name alone does not decide.
  // Whether the file exists is not tested here.
  if (file.isDir() || !IsCheckableName(path)) {
    Services.MessageBox(
        QStringLiteral("%1 nelze zkontrolovat. Zkontrolovat lze soubory %2.")
            .arg(file.fileName(), QStringLiteral("*.po, *.xlf, *.xliff, *.csv, *.tsv a *.txt")),
        QString::fromUtf8(kCheckCaption), TMsgButtons::Ok, TMsgIcon::Error);
    return;
  }
  // The path that an open window holds is absolute too, so the same file reached by a relative
  // path finds its window and only starts the check again there.
  const QString absolute = file.absoluteFilePath();
  for (TCheckWindow* window : CheckWindows()) {
    if (window->Path() != absolute) continue;
    window->raise();
    window->activateWindow();
    window->Start();
    return;
  }
  TCheckWindow::THost host;
  host.Services = &Services;
  host.Glossary = [this](QObject* context,
                         std::function<void(std::shared_ptr<TCheckGlossarySource>)> ready) {
    WhenCheckGlossaryReady(context, std::move(ready));
  };
  host.Check = CheckFunction;
  host.ShowTerm = [this](const QString& term) { RunGuarded([&] { ShowCheckedTerm(term); }); };
  auto* window = new TCheckWindow(absolute, std::move(host), this);
  window->show();
  window->Start();
}

void TMF::PrepareCheckGlossary() {
  WhenCheckGlossaryReady(this, [](std::shared_ptr<TCheckGlossarySource> source) {
    // The thread shares ownership, so the source outlives a CheckedGlossaryChanged() that drops it
    // meanwhile. A check that asks for Glossary() during the build waits for this one instead of
    // building its own.
    std::thread([source] { source->Glossary(); }).detach();
  });
}

std::vector<TCheckWindow*> TMF::CheckWindows() const {
  std::vector<TCheckWindow*> windows;
  for (TCheckWindow* window : findChildren<TCheckWindow*>(Qt::FindDirectChildrenOnly))
    windows.push_back(window);
  return windows;
}

void TMF::ShowCheckedTerm(const QString& term) {
  SetQueryText(QStringToCp1250(term));
  Find(false);
  // Raising and activating do not restore a minimized window, so that comes first.
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

void TMF::WhenCheckGlossaryReady(QObject* context,
                                 std::function<void(std::shared_ptr<TCheckGlossarySource>)> ready) {
  // There are three states: no source, a copy under way (CheckSource without CheckSourceCopied),
  // and a finished copy. Only the last answers within this call; otherwise the caller is queued,
  // and the one that finds no source also starts the copy.
  if (CheckSource && CheckSourceCopied) {
    ready(CheckSource);
    return;
  }
  CheckWaiting.emplace_back(context, std::move(ready));
  if (CheckSource) return;
  std::vector<std::string> names;
  // MasterEnabled may be shorter than Lists; a section without an entry there counts as not
  // ticked.
  for (size_t s = 0; s < Lists.size(); ++s)
    if (s < MasterEnabled.size() && MasterEnabled[s]) names.push_back(Lists[s].Name);
  CheckSource = std::make_shared<TCheckGlossarySource>(Lists, names);
  if (!CheckCopyTimer) {
    CheckCopyTimer = new QTimer(this);
    CheckCopyTimer->setInterval(0);
    connect(CheckCopyTimer, &QTimer::timeout, this, [this] { CopyCheckGlossary(); });
  }
  CheckCopyTimer->start();
}

void TMF::CopyCheckGlossary() {
  // A few milliseconds per part, so that the window keeps answering meanwhile.
  constexpr size_t kPart = 65536;
  // Each timer tick copies one part: 150,000 entries take three ticks (65,536, 65,536 and 18,928),
  // and the third returns true. An empty master is done at the first.
  if (!CheckSource || !CheckSource->CopyFrom(Master, kPart)) return;
  CheckCopyTimer->stop();
  CheckSourceCopied = true;
  // The queue is emptied before anyone is called, since a callback may ask for the glossary again
  // and must not change the list being walked. Such a call is answered at once, because
  // CheckSourceCopied is already set.
  auto waiting = std::move(CheckWaiting);
  CheckWaiting.clear();
  for (auto& [context, ready] : waiting)
    if (context) ready(CheckSource);
}

// Everything is reset before the windows are told: each one that starts again asks for the
// glossary at once and must find no old source. The first to ask begins a new copy and the others
// queue behind it. A half-made copy cannot be continued, because CopyFrom needs the same master at
// every call. Workers still using the old source keep it alive themselves.
void TMF::CheckedGlossaryChanged() {
  CheckSource.reset();
  CheckSourceCopied = false;
  CheckWaiting.clear();
  if (CheckCopyTimer) CheckCopyTimer->stop();
  for (TCheckWindow* window : CheckWindows()) window->GlossaryChanged();
}

void TMF::dragEnterEvent(QDragEnterEvent* event) {
  // Any local file is accepted here, whatever its suffix; CheckFile refuses the unsuitable ones
  // with a message after the drop.
  if (!DraggedFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TMF::dropEvent(QDropEvent* event) {
  const QStringList files = DraggedFiles(event->mimeData());
  if (files.isEmpty()) return;
  event->acceptProposedAction();
  for (const QString& file : files) RunGuarded([&] { CheckFile(file); });
}

bool TMF::FileDragEvent(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  // Valid for all three types, since Qt derives the enter and move events from QDropEvent.
  auto* drop = static_cast<QDropEvent*>(event);
  if (DraggedFiles(drop->mimeData()).isEmpty()) return false;
  if (type == QEvent::Drop)
    dropEvent(drop);
  else
    drop->acceptProposedAction();
  return true;
}
