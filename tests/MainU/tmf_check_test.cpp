// The check window over a scripted check (which reads findings from its fixture file, so that
// rewriting the file changes them) and, once over the real check, a PO fixture: starting it by
// F7, the menu and a drop; the table, its sort and filter; the jump to the main window; the
// copy; saving; following the file; one window per file; stopping and closing mid-check.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "MainU/check_window.h"
#include "MainU/findings_model.h"
#include "support/window_test.h"

namespace {

// A scripted check: each line "ID<TAB>TERM<TAB>SOURCE<TAB>TARGET" of the checked file is one
// finding (an empty ID: none) expecting "Meč" from Předměty and "Kouzelný meč" from Kouzla. It
// records its threads and can be held until cancelled or released.
struct TScript {
  // Counts checks as they start, not as they end, so a test that needs the outcome also waits for
  // the window's Running() to turn false.
  std::atomic<int> Calls{0};
  // Workers now inside the scripted check. It falls before the result is returned or thrown, so 0
  // does not mean that the window has shown anything yet.
  std::atomic<int> Running{0};
  std::atomic<bool> Hold{false};
  // Makes a held check wait on after a cancel and then return its findings instead of throwing,
  // which gives an outcome that arrives late.
  std::atomic<bool> IgnoreCancel{false};
  std::atomic<bool> Fail{false};
  // Guards Threads, which workers append to; the flags and counters are atomic because the test's
  // thread and the workers share them.
  std::mutex Lock;
  std::vector<std::thread::id> Threads;
};

// Reads the file anew at each call, so a test changes the findings by rewriting the file. A file
// that cannot be opened throws, as a failed check does.
TCheckResult FindingsOfFile(const QString& path) {
  TCheckResult result;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw ETranslatedFileError("cannot read");
  int line = 0;
  for (const QByteArray& bytes : file.readAll().split('\n')) {
    // Counted before short lines are skipped, so that a finding keeps its real line number, from
    // 1. The piece after the last line end has a single empty field and is skipped too.
    ++line;
    const QStringList f = QString::fromUtf8(bytes).split(QLatin1Char('\t'));
    if (f.size() < 4) continue;
    // The -1 stands in the place of the plural index and means none: the place cell then ends
    // without a "[n]".
    TFinding finding{path, line, !f[0].isEmpty(), f[0], -1, f[1], {}, f[2], f[3]};
    finding.Expected = {{QStringLiteral("Meč"), QStringLiteral("Předměty")},
                        {QStringLiteral("Kouzelný meč"), QStringLiteral("Kouzla")}};
    result.Findings.push_back(finding);
  }
  // Fixed counts but for the findings. 12345 and 1000 have more than three digits, so the summary
  // line has to show how it groups thousands.
  result.Summary = {1, 12345, 1000, 2, 0, static_cast<long long>(result.Findings.size()), {}};
  return result;
}

// The function holds a share of the script, so a worker that outlives its window, or the test's
// own pointer, still has valid flags to read.
TCheckFunction ScriptedCheck(std::shared_ptr<TScript> script) {
  return [script](TCheckGlossarySource&, const QString& path, const TCheckOptions&,
                  const std::atomic<bool>* cancel,
                  const std::function<void(TCheckProgress)>& progress) {
    ++script->Calls;
    ++script->Running;
    {
      const std::lock_guard<std::mutex> hold(script->Lock);
      script->Threads.push_back(std::this_thread::get_id());
    }
    // Progress is reported just for a held check, once, before the wait, so a test can look at a
    // bar that stands still.
    if (script->Hold) progress({4000, 10000});
    // The limit frees a worker that no test releases, so a failed test cannot leave a thread
    // waiting for good.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (script->Hold && (script->IgnoreCancel || !*cancel) &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Lowered ahead of each way out, the two throws and the reading of the file, so the count
    // comes back to 0 on failure as well.
    --script->Running;
    // The cancel is looked at before Fail: a check that was stopped ends as cancelled and not with
    // an error to show.
    if (*cancel && !script->IgnoreCancel) throw ETranslatedCancelled();
    if (script->Fail) throw ETranslatedFileError("Soubor x.po nelze přečíst: řádek 3");
    return FindingsOfFile(path);
  };
}

// The text as painted, so a control character comes out as its visible picture and not as the
// stored byte.
QString CellAt(const TCheckWindow& window, int row, int column) {
  return window.Model->index(row, column).data().toString();
}

// Goes by the model's rows, which follow the current sort and filter, so comparing one column
// checks both the order and which rows are left.
QStringList Column(const TCheckWindow& window, int column) {
  QStringList texts;
  for (int row = 0; row < window.Model->rowCount(); ++row) texts << CellAt(window, row, column);
  return texts;
}

}  // namespace

// Each test gets its own main window, script and fixture file from init. Checks run on worker
// threads and their outcomes reach the window through the event loop, so the tests wait with
// qWaitFor, which keeps handling events, and not with a plain sleep.
class TmfCheckTest : public TWindowTest {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void f7ChecksTheChosenFileOnAWorker();
  void menuItemAndCancelledChooser();
  void sortAndFilter();
  void doubleClickAndEnterSearchWithoutCopying();
  void ctrlCCopiesTheExpectedTranslation();
  void saveWritesTheCheckOutputByExtension();
  void rewrittenFileChecksAgainKeepingRowSortAndFilter();
  void removedFileKeepsTheTable();
  void secondCheckOfAFileReusesItsWindow();
  void stopAndCloseNeverWait();
  void unreadableFileShowsTheCheckBox();
  void droppedFiles();
  void glossaryChangeChecksAgain();
  void fileChangingWithoutPauseIsCheckedOnceItSettles();
  void escapeAndCloseButtonClose();
  void realCheckOfAPoFile();
  void savedFilesAreWhatTheCommandLinePrints();
  void closingDuringARealCheckOfALargeFile();

 private:
  // Writes the fixture file `name` (UTF-8 lines) in the program folder; its full path.
  QString WriteFile(const char* name, const char* utf8) {
    // The name is appended to the folder's path as it stands, which relies on Path() ending with a
    // separator. The bytes are written with "\n" line ends as given.
    Folder->WriteBytes(name, utf8);
    return QString::fromStdString(Folder->Path() + name);
  }
  // Checks `path` and waits for its window to show the outcome.
  TCheckWindow* CheckAndWait(const QString& path) {
    // Starting a check returns before it is done. When other check windows are open too,
    // OnlyWindow gives null, and the function returns null at once without waiting.
    Window->CheckFile(path);
    TCheckWindow* window = OnlyWindow();
    if (window && !QTest::qWaitFor([&] { return !window->Running(); }, 5000))
      qWarning("the check did not end");
    return window;
  }
  // Null both for no window and for several, so a bare QVERIFY(OnlyWindow()) states that exactly
  // one is open.
  TCheckWindow* OnlyWindow() {
    const std::vector<TCheckWindow*> windows = Window->CheckWindows();
    return windows.size() == 1 ? windows.front() : nullptr;
  }

  // Replaced by init for each test; a worker of an earlier test keeps the script it started with.
  std::shared_ptr<TScript> Script;
  QString Fixture;
};

static const char kFixture[] =
    "m1\tSword\tTake the sword\tVezmi štít\n"
    "\tShield\tA shield\tMeč\n"
    "m3\tFireball\tCast\x01 Fireball\tSešli\n";

// The scripted function must be in place before a test starts a check, since the window would
// otherwise run its own.
void TmfCheckTest::init() {
  StartGlossaryWindow();
  Script = std::make_shared<TScript>();
  Window->CheckFunction = ScriptedCheck(Script);
  Fixture = WriteFile("strings.tsv", kFixture);
}

void TmfCheckTest::cleanup() {
  // Let held workers go before the script's owner does.
  Script->Hold = false;
  // A wait and not a plain comparison, as a released worker needs up to one 2 ms sleep to see that
  // Hold has fallen.
  QVERIFY(QTest::qWaitFor([&] { return Script->Running == 0; }, 5000));
  EndWindow();
}

void TmfCheckTest::f7ChecksTheChosenFileOnAWorker() {
  // F7 wherever the focus is; the chooser cancelled first.
  Window->TheList->setFocus();
  // No file has been chosen yet, which stands for a cancelled chooser: no window may open.
  QTest::keyClick(Window->TheList, Qt::Key_F7);
  QVERIFY(Window->CheckWindows().empty());
  Services->ChosenFiles = {Fixture};
  Window->ForSearch->setFocus();
  QTest::keyClick(Window->ForSearch, Qt::Key_F7);
  const QString filter = QStringLiteral("Překlady (*.po *.xlf *.xliff *.csv *.tsv *.txt)");
  // Two equal entries show that the chooser opened for both presses, the cancelled one from the
  // grid and the one from the search box.
  QCOMPARE(Services->ChooserFilters, (std::vector<QString>{filter, filter}));
  TCheckWindow* window = OnlyWindow();
  QVERIFY(window);
  QVERIFY(window->isVisible());
  QCOMPARE(window->windowTitle(), QStringLiteral("Kontrola termínů – strings.tsv"));
  QVERIFY(QTest::qWaitFor([&] { return !window->Running(); }, 5000));
  // One recorded thread means one run, and an id other than the test's own shows that the window's
  // thread did not do the checking.
  QCOMPARE(Script->Threads.size(), size_t{1});
  QVERIFY(Script->Threads.front() != std::this_thread::get_id());
  QCOMPARE(window->Model->rowCount(), 3);
  // The second place ends after the line number because that string has no id.
  QCOMPARE(Column(*window, 0),
           (QStringList{"strings.tsv:1 m1", "strings.tsv:2", "strings.tsv:3 m3"}));
  QCOMPARE(CellAt(*window, 0, 2), QStringLiteral("Meč (Předměty) | Kouzelný meč (Kouzla)"));
  // A control character shows as the grid shows it.
  QCOMPARE(CellAt(*window, 2, 3), QString::fromUtf8("Cast\u2401 Fireball"));
  QCOMPARE(window->Summary->text(),
           QString::fromUtf8("Zkontrolováno 12\u00a0345 řetězců, 3 nálezů, 1\u00a0000 "
                             "nepřeložených, 2 vynechaných"));
  QVERIFY(!window->StopButton->isEnabled());
}

void TmfCheckTest::menuItemAndCancelledChooser() {
  QCOMPARE(Window->GridCheckFile->text(), QStringLiteral("Zkontrolovat překlad… (F7)"));
  QVERIFY(Window->GridMenu->actions().contains(Window->GridCheckFile));
  // Triggering the action takes the path of a click on the menu item without opening the menu,
  // which would block the test.
  Window->GridCheckFile->trigger();  // the chooser cancelled
  QVERIFY(Window->CheckWindows().empty());
  Services->ChosenFiles = {Fixture};
  Window->GridCheckFile->trigger();
  QVERIFY(OnlyWindow());
}

void TmfCheckTest::sortAndFilter() {
  TCheckWindow* window = CheckAndWait(Fixture);
  QVERIFY(window);
  // Moving the header's sort indicator sorts the table, as a click on the header does.
  window->Table->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
  QCOMPARE(Column(*window, 1), (QStringList{"Fireball", "Shield", "Sword"}));
  window->Table->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
  QCOMPARE(Column(*window, 1), (QStringList{"Sword", "Shield", "Fireball"}));
  // By place the lines run 3, 2, 1, which is the reverse of the order before; the filter cases
  // below keep this sort.
  window->Table->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
  QCOMPARE(Column(*window, 1), (QStringList{"Fireball", "Shield", "Sword"}));
  // Letters as the check compares them: case and a decomposed "č" do not matter.
  const struct {
    // Each filter replaces the one before, so a case must also bring back rows hidden earlier.
    // "MEČ" finds all three through the expected translations, and ":3" just the place
    // "strings.tsv:3 m3".
    QString Filter;
    QStringList Terms;
  } cases[] = {
      {QString::fromUtf8("VEZMI S\u030cTI\u0301T"), {"Sword"}},  // the target "Vezmi štít"
      {QStringLiteral("MEČ"), {"Fireball", "Shield", "Sword"}},
      {QStringLiteral("kouzla"), {"Fireball", "Shield", "Sword"}},  // a section, any column
      {QStringLiteral(":3"), {"Fireball"}},
      {QStringLiteral("nowhere"), {}},
      {QString(), {"Fireball", "Shield", "Sword"}},
  };
  for (const auto& c : cases) {
    // The rows are compared right after setText, so the filter has to take effect within that call
    // and not after a delay.
    window->FilterBox->setText(c.Filter);
    QCOMPARE(Column(*window, 1), c.Terms);
  }
}

void TmfCheckTest::doubleClickAndEnterSearchWithoutCopying() {
  Window->ClipConn2->setChecked(true);  // a search's exact match would be copied
  TCheckWindow* window = CheckAndWait(Fixture);
  QVERIFY(window);
  // Emptied so that just the copies made from here on count; the check that nothing was copied
  // would otherwise see older ones.
  Services->Board.Puts.clear();
  window->Table->setCurrentIndex(window->Model->index(0, 1));
  const QRect cell = window->Table->visualRect(window->Model->index(0, 1));
  QTest::mouseClick(window->Table->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseDClick(window->Table->viewport(), Qt::LeftButton, {}, cell.center());
  // The term "Sword" of the finding arrives in the search box in small letters.
  QCOMPARE(Window->ForSearch->text(), QStringLiteral("sword"));
  QVERIFY(Window->ForSearch->font().bold());
  QCOMPARE(GridRows(*Window).size(), size_t{4});  // Sword x3 and Fire sword
  QVERIFY(Services->Board.Puts.empty());
  // As "Hledej" leaves the grid.
  const auto rows = GridRows(*Window);
  const int current = Window->CurrentRow();
  // Copying is off for this comparison search, since its exact match would be put on the clipboard
  // and spoil the last check of the test.
  Window->ClipConn2->setChecked(false);
  Window->Search->click();
  QCOMPARE(GridRows(*Window), rows);
  QCOMPARE(Window->CurrentRow(), current);
  Window->ClipConn2->setChecked(true);
  // The current cell is the place, not the term: Enter searches the term of the row whichever
  // column is current.
  window->Table->setCurrentIndex(window->Model->index(1, 0));
  QTest::keyClick(window->Table, Qt::Key_Return);
  QCOMPARE(Window->ForSearch->text(), QStringLiteral("shield"));
  QCOMPARE(GridRows(*Window).size(), size_t{1});
  QVERIFY(Services->Board.Puts.empty());
}

void TmfCheckTest::ctrlCCopiesTheExpectedTranslation() {
  TCheckWindow* window = CheckAndWait(Fixture);
  QVERIFY(window);
  Window->ClipConn1->setChecked(true);
  Query("shield");
  // The query itself may have copied its match, so the record is emptied before the key press
  // under test.
  Services->Board.Puts.clear();
  // The current cell is the source of the Shield row, yet the copy is "Meč", the first of the two
  // expected translations, in Windows-1250.
  window->Table->setCurrentIndex(window->Model->index(1, 3));
  QTest::keyClick(window->Table, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(Services->Board.Puts, std::vector<std::string>{Cp1250Of("Meč")});
  // Marked as the program's own: the main window's clipboard link does not search it.
  QCOMPARE(Window->ForSearch->text(), QStringLiteral("shield"));
  QCOMPARE(GridRows(*Window).size(), size_t{1});
}

void TmfCheckTest::saveWritesTheCheckOutputByExtension() {
  TCheckWindow* window = CheckAndWait(Fixture);
  QVERIFY(window);
  // Worked out from the same file by the same function, so the saved bytes can be compared with
  // what the two formatters give for the whole result.
  const TCheckResult expected = FindingsOfFile(Fixture);
  const std::string tsv = Folder->Path() + "out.tsv";
  const std::string json = Folder->Path() + "out.jsonl";
  Services->ChosenFiles = {QString::fromStdString(tsv), QString::fromStdString(json)};
  window->FilterBox->setText(QStringLiteral("sword"));  // saving takes every finding
  // The two clicks take the two chosen names in turn: the first save writes the .tsv and the
  // second the .jsonl.
  window->SaveButton->click();
  window->SaveButton->click();
  QCOMPARE(QByteArray::fromStdString(Folder->Read("out.tsv")), FindingsAsTsv({expected}));
  QCOMPARE(QByteArray::fromStdString(Folder->Read("out.jsonl")),
           FindingsAsJsonLines({expected}, expected.Summary));
  // A write that fails keeps the old file and says so in the check's box.
  SetAtomicFileFaultHook([](TAtomicStep step) { return step == TAtomicStep::Rename; });
  Services->ChosenFiles = {QString::fromStdString(tsv)};
  window->Table->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
  window->SaveButton->click();
  // One box in all, so the two saves that worked showed none. The fault comes at the rename, the
  // step that would have replaced the old file.
  QCOMPARE(Services->Boxes.size(), size_t{1});
  QCOMPARE(Services->Boxes.front().Caption, QStringLiteral("Kontrola termínů"));
  QCOMPARE(QByteArray::fromStdString(Folder->Read("out.tsv")), FindingsAsTsv({expected}));
}

void TmfCheckTest::rewrittenFileChecksAgainKeepingRowSortAndFilter() {
  TCheckWindow* window = CheckAndWait(Fixture);
  QVERIFY(window);
  window->Table->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
  // Every row stays, since each place contains "strings.tsv". What is tested is that the text is
  // still in the box after the new check.
  window->FilterBox->setText(QStringLiteral("s"));
  window->Table->setCurrentIndex(window->Model->index(1, 1));  // Shield
  QCOMPARE(window->Model->FindingAt(1)->Term, QStringLiteral("Shield"));
  // Set up before the file is rewritten, so that the signal of the second check is counted.
  QSignalSpy shown(window, &TCheckWindow::CheckShown);
  // The string without an id is known by its source; new findings join.
  WriteFile("strings.tsv",
            "\tStaff\tA staff\tHůl\n"
            "\tShield\tA shield\tMeč\n"
            "m3\tSword\tSword\tNic\n");
  QVERIFY(shown.wait(5000));
  QCOMPARE(Script->Calls.load(), 2);
  QCOMPARE(Column(*window, 1), (QStringList{"Sword", "Staff", "Shield"}));
  QCOMPARE(window->FilterBox->text(), QStringLiteral("s"));
  // Shield moves from row 1 to row 2 because Staff sorts above it; the selection must follow the
  // finding and not the row number.
  QCOMPARE(window->Model->FindingAt(window->Table->currentIndex().row())->Term,
           QStringLiteral("Shield"));
}

void TmfCheckTest::removedFileKeepsTheTable() {
  TCheckWindow* window = CheckAndWait(Fixture);
  QVERIFY(window);
  // Kept for two comparisons: the notice is added behind this text, and it must be gone once the
  // file is back.
  const QString summary = window->Summary->text();
  QVERIFY(QFile::remove(Fixture));
  QVERIFY(QTest::qWaitFor([&] { return window->Summary->text().contains("Soubor zmizel"); }, 5000));
  QVERIFY(window->Summary->text().startsWith(summary));
  QCOMPARE(window->Model->rowCount(), 3);
  // A file that vanishes starts no check, so the count stays at the first one.
  QCOMPARE(Script->Calls.load(), 1);
  // Back again: checked again.
  WriteFile("strings.tsv", kFixture);
  // Both conditions are needed: Calls rises when the check starts, and Running() turns false once
  // its outcome is in.
  QVERIFY(QTest::qWaitFor([&] { return Script->Calls == 2 && !window->Running(); }, 5000));
  QCOMPARE(window->Summary->text(), summary);
}

void TmfCheckTest::secondCheckOfAFileReusesItsWindow() {
  TCheckWindow* window = CheckAndWait(Fixture);
  QVERIFY(window);
  // The same file by another spelling of its path.
  CheckAndWait(QString::fromStdString(Folder->Path() + "./strings.tsv"));
  QCOMPARE(OnlyWindow(), window);
  // The window is reused but the file is still checked again, hence two calls.
  QCOMPARE(Script->Calls.load(), 2);
  // With two windows open CheckAndWait returns null without waiting; cleanup waits for the worker
  // that may still run.
  CheckAndWait(WriteFile("other.po", kFixture));
  QCOMPARE(Window->CheckWindows().size(), size_t{2});
}

void TmfCheckTest::stopAndCloseNeverWait() {
  // Set before the check starts, or the worker could finish before the window is looked at.
  Script->Hold = true;
  Window->CheckFile(Fixture);
  TCheckWindow* window = OnlyWindow();
  QVERIFY(window && window->Running());
  QVERIFY(window->StopButton->isEnabled());
  // Running() on the window is true from the start, while this count shows that the worker has
  // really entered the check.
  QVERIFY(QTest::qWaitFor([&] { return Script->Running == 1; }, 5000));
  // The strings done, as the check reports them.
  QVERIFY(QTest::qWaitFor([&] { return window->Progress->value() == 400; }, 5000));
  // 4000 of 10000 strings puts the bar at 400, a share in thousandths, while its text gives the
  // real counts.
  QCOMPARE(window->Progress->text(), QString::fromUtf8("4\u00a0000 / 10\u00a0000"));
  window->StopButton->click();
  // Compared right after the click with no wait in between: the window lets go of its check at
  // once, whether or not the worker has ended.
  QVERIFY(!window->Running());
  QVERIFY(!window->StopButton->isEnabled());
  QCOMPARE(window->Model->rowCount(), 0);
  // Hold is still set here, so the worker can leave its loop early just through the cancel.
  QVERIFY(QTest::qWaitFor([&] { return Script->Running == 0; }, 5000));
  // A check that does not look at its cancel: closing the main window returns at once all the
  // same, and its late outcome goes nowhere.
  Script->IgnoreCancel = true;
  window->AgainButton->click();
  QVERIFY(QTest::qWaitFor([&] { return Script->Running == 1; }, 5000));
  QVERIFY(Window->close());
  // Closed while the worker still runs: nothing waited for it.
  QCOMPARE(Script->Running.load(), 1);
  QVERIFY(QTest::qWaitFor([&] { return Window->CheckWindows().empty(); }, 2000));
  // The abandoned worker now finishes and returns findings although its window is gone.
  Script->Hold = false;
  QVERIFY(QTest::qWaitFor([&] { return Script->Running == 0; }, 5000));
  // Lets the event loop run a little longer, so that a late outcome still being delivered would
  // show its effect within this test.
  QTest::qWait(50);
}

void TmfCheckTest::unreadableFileShowsTheCheckBox() {
  Script->Fail = true;
  TCheckWindow* window = CheckAndWait(Fixture);
  QVERIFY(window);
  // The failure takes the check's own box, with the text of the exception unchanged, and not the
  // program's general error path, whose record stays empty.
  QCOMPARE(Services->Boxes.size(), size_t{1});
  QCOMPARE(Services->Boxes.front().Caption, QStringLiteral("Kontrola termínů"));
  QCOMPARE(Services->Boxes.front().Text, QStringLiteral("Soubor x.po nelze přečíst: řádek 3"));
  // No result was ever shown, so there is nothing to save.
  QVERIFY(!window->SaveButton->isEnabled());
  QVERIFY(Services->Errors.empty());
}

void TmfCheckTest::droppedFiles() {
  // Sends the events of a real drag in their order, the enter first and the drop just when the
  // enter was accepted. The result tells whether the widget took the drop.
  const auto drop = [&](QWidget* target, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &dropped);
    return dropped.isAccepted();
  };
  QVERIFY(drop(Window.get(), Fixture));
  QVERIFY(OnlyWindow());
  // Over the search box too, which would otherwise take the path as text.
  const QString po = WriteFile("game.po", kFixture);
  QVERIFY(drop(Window->ForSearch, po));
  // An empty search box shows that the drop went to the check and was not also inserted as text.
  QCOMPARE(Window->ForSearch->text(), QString());
  QCOMPARE(Window->CheckWindows().size(), size_t{2});
  // A folder and a file of another kind: a box naming the kinds, no window.
  QVERIFY(drop(Window.get(), QString::fromStdString(Folder->Path() + "Texts")));
  // Drops of a wrong kind are accepted as well; the refusal is the box that follows, so both calls
  // give true.
  QVERIFY(drop(Window.get(), WriteFile("notes.docx", "x")));
  QCOMPARE(Services->Boxes.size(), size_t{2});
  for (const TBoxCall& box : Services->Boxes) {
    QCOMPARE(box.Caption, QStringLiteral("Kontrola termínů"));
    QVERIFY2(box.Text.contains("*.po, *.xlf, *.xliff, *.csv, *.tsv a *.txt"), qPrintable(box.Text));
  }
  // Boxes are kept in order: the first is for the folder and the second for notes.docx, which is
  // named at the start of its text.
  QVERIFY(Services->Boxes[1].Text.startsWith("notes.docx"));
  QCOMPARE(Window->CheckWindows().size(), size_t{2});
}

void TmfCheckTest::glossaryChangeChecksAgain() {
  TCheckWindow* window = CheckAndWait(Fixture);
  QVERIFY(window);
  // The checked file is left alone; a rewritten glossary section is enough to make the findings
  // stale and start a second check.
  Folder->Write("Texts/items.txt", "Sword\tMeč\r\nStaff\tHůl\r\n");
  QVERIFY(QTest::qWaitFor([&] { return Script->Calls == 2 && !window->Running(); }, 5000));
  // Other sections ticked in the panel: checked again too.
  Window->Settings->click();
  Window->SetOK->click();
  QVERIFY(QTest::qWaitFor([&] { return Script->Calls == 3 && !window->Running(); }, 5000));
}

void TmfCheckTest::fileChangingWithoutPauseIsCheckedOnceItSettles() {
  TCheckWindow* window = CheckAndWait(Fixture);
  QVERIFY(window);
  // Rewritten every 10 ms for 1.5 s: no check while it keeps changing.
  QElapsedTimer writing;
  // 1.5 s of steady writing has to be well longer than the window's quiet time, or a check held
  // back to the end would prove nothing.
  writing.start();
  int n = 0;
  // Each round writes another number, so the target cell later tells which content was checked.
  while (writing.elapsed() < 1500) {
    WriteFile("strings.tsv",
              (std::string("m1\tSword\tTake the sword\tx") + std::to_string(++n) + "\n").c_str());
    QTest::qWait(10);
  }
  // Still the one check from CheckAndWait. It is read straight after the loop, before the quiet
  // time can run out.
  QCOMPARE(Script->Calls.load(), 1);
  // The last content, within the quiet time and one check.
  QVERIFY(QTest::qWaitFor([&] { return Script->Calls == 2 && !window->Running(); }, 5000));
  // One row in place of the fixture's three, and the last number written: the check saw the final
  // file and not one from the middle.
  QCOMPARE(window->Model->rowCount(), 1);
  QCOMPARE(CellAt(*window, 0, 4), QStringLiteral("x%1").arg(n));
  // Gives a second, needless check time to start, so that the unchanged count means something.
  QTest::qWait(400);
  QCOMPARE(Script->Calls.load(), 2);
}

void TmfCheckTest::escapeAndCloseButtonClose() {
  TCheckWindow* window = CheckAndWait(Fixture);
  QVERIFY(window);
  window->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(window));
  // The key goes to the filter box, where the user is likely to be typing, and must still close
  // the whole window.
  QTest::keyClick(window->FilterBox, Qt::Key_Escape);
  QVERIFY(QTest::qWaitFor([&] { return Window->CheckWindows().empty(); }, 2000));
  // The closed window is gone, so checking the same file again has to make a new one; the old
  // pointer must not be used after this.
  window = CheckAndWait(Fixture);
  QVERIFY(window);
  window->CloseButton->click();
  QVERIFY(QTest::qWaitFor([&] { return Window->CheckWindows().empty(); }, 2000));
  // The main window goes on.
  QVERIFY(Window->isVisible());
}

void TmfCheckTest::realCheckOfAPoFile() {
  // The script takes no part from here on, so its counters stay at 0 and cannot be used to wait
  // for this check.
  Window->CheckFunction = RunTermCheck;
  // The first string passes although its translation is inflected and in capitals; in the second,
  // "stit" lacks the accents of "Štít". The empty translation counts as untranslated and the fuzzy
  // one as left out.
  const QString po = WriteFile("game.po",
                               "msgid \"\"\n"
                               "msgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                               "msgctxt \"Items,Sword\"\n"
                               "msgid \"Take the Swords\"\n"
                               "msgstr \"Vezmi MEČE\"\n\n"
                               "msgctxt \"Items,Shield\"\n"
                               "msgid \"Raise the shield\\tnow\"\n"
                               "msgstr \"Zvedni stit\\thned\"\n\n"
                               "msgid \"Heal me\"\n"
                               "msgstr \"\"\n\n"
                               "#, fuzzy\n"
                               "msgid \"Fireball\"\n"
                               "msgstr \"Koule\"\n");
  TCheckWindow* window = CheckAndWait(po);
  QVERIFY(window);
  QVERIFY(Services->Boxes.empty());
  QCOMPARE(window->Model->rowCount(), 1);
  QCOMPARE(CellAt(*window, 0, 0), QStringLiteral("game.po:10 Items,Shield"));
  QCOMPARE(CellAt(*window, 0, 1), QStringLiteral("Shield"));
  QCOMPARE(CellAt(*window, 0, 2), QStringLiteral("Štít (Předměty)"));
  QCOMPARE(CellAt(*window, 0, 3), QString::fromUtf8("Raise the shield\u2409now"));
  QCOMPARE(CellAt(*window, 0, 4), QString::fromUtf8("Zvedni stit\u2409hned"));
  QCOMPARE(window->Summary->text(),
           QStringLiteral("Zkontrolováno 2 řetězců, 1 nálezů, 1 nepřeložených, 1 vynechaných"));
}

void TmfCheckTest::savedFilesAreWhatTheCommandLinePrints() {
  Window->CheckFunction = RunTermCheck;
  // Only "Předměty" ticked in the window.
  Window->Settings->click();
  // Unticks the second section of the list; the command line below is limited to the same one by
  // --section.
  Window->SearchWhere1->item(1)->setCheckState(Qt::Unchecked);
  Window->SetOK->click();
  const QString po = WriteFile("cs.po",
                               "msgctxt \"A\"\nmsgid \"Sword and Shield\"\nmsgstr \"Nic\"\n\n"
                               "msgid \"Fireball\"\nmsgstr \"Koule\"\n\n"
                               "msgid \"Heal\\n\\\"now\\\"\"\nmsgstr \"Zdraví\"\n");
  TCheckWindow* window = CheckAndWait(po);
  QVERIFY(window);
  // Both findings come from "Sword and Shield", whose translation "Nic" holds neither expected
  // word.
  QCOMPARE(window->Model->rowCount(), 2);
  // Runs the real program on the same glossary folder and gives the bytes it prints. The display
  // variables are removed, so the check must work without a screen.
  const auto commandLine = [&](const char* form) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TRELVANA_HOME", QString::fromStdString(Folder->Path()));
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TRELVANA_EXE),
                  {"--check", form, "--section", QStringLiteral("Předměty"), po});
    // The made-up answer on a time-out cannot equal a saved file, so a hanging program fails the
    // test.
    if (!process.waitForFinished(20000)) return QByteArray("no end");
    return process.readAllStandardOutput();
  };
  for (const char* name : {"out.tsv", "out.json"}) {
    Services->ChosenFiles = {QString::fromStdString(Folder->Path() + name)};
    window->SaveButton->click();
    const QByteArray printed = commandLine(QByteArray(name).endsWith("json") ? "--json" : "--tsv");
    // Makes sure that there are findings in the output; two empty results would otherwise compare
    // as equal.
    QVERIFY2(printed.contains("Meč"), printed.constData());
    QCOMPARE(QByteArray::fromStdString(Folder->Read(name)), printed);
  }
}

void TmfCheckTest::closingDuringARealCheckOfALargeFile() {
  Window->CheckFunction = RunTermCheck;
  std::string po;
  // 300000 strings keep the worker busy long enough for the window to be closed in the middle of
  // its check.
  for (int i = 0; i < 300000; ++i)
    po += "msgid \"Take the sword number " + std::to_string(i) + "\"\nmsgstr \"Vezmi štít\"\n\n";
  Folder->WriteBytes("large.po", po);
  Window->CheckFile(QString::fromStdString(Folder->Path() + "large.po"));
  TCheckWindow* window = OnlyWindow();
  QVERIFY(window && window->Running());
  // Once the check is under way on its worker.
  QVERIFY(QTest::qWaitFor([&] { return window->Progress->maximum() != 0; }, 10000));
  // A weak pointer watches the run without keeping it alive; a shared one would hold it, and the
  // last wait of the test could not succeed.
  const std::weak_ptr<TCheckRun> run = window->CurrentRun();
  QVERIFY(!run.expired());
  QVERIFY(Window->close());
  // The worker was abandoned, not waited for; it ends by itself soon after.
  QVERIFY(!run.expired());
  // The check window goes within 2 s while its run is given up to 10 s: the two ends do not depend
  // on each other.
  QVERIFY(QTest::qWaitFor([&] { return Window->CheckWindows().empty(); }, 2000));
  QVERIFY(QTest::qWaitFor([&] { return run.expired(); }, 10000));
}

QTEST_MAIN(TmfCheckTest)
#include "tmf_check_test.moc"
