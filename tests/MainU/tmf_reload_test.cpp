// The window following its files while it runs: a section file edited, replaced by rename,
// deleted and mended, Files.list adding and removing sections, the waits for a modal box and
// for the settings panel, a file rewritten without pause, a newer change while a read is under
// way, closing or the settings panel confirmed while a read is under way, the Texts folder
// deleted and made again, and the grid's menu that opens a row's section file.
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "support/window_fixture.h"

namespace {

// The section check list: (item text, ticked) per item.
std::vector<std::pair<QString, bool>> CheckList(const TMF& window) {
  std::vector<std::pair<QString, bool>> items;
  for (int i = 0; i < window.SearchWhere1->count(); ++i)
    items.emplace_back(window.SearchWhere1->item(i)->text(),
                       window.SearchWhere1->item(i)->checkState() == Qt::Checked);
  return items;
}

bool HasRow(const TMF& window, const char* orig, const char* tran) {
  for (const auto& row : GridRows(window))
    if (row[0] == Cp1250Of(orig) && row[1] == Cp1250Of(tran)) return true;
  return false;
}

// The row shown as current: (Orig, Tran, Sect).
std::vector<std::string> CurrentEntry(const TMF& window) {
  const int row = window.CurrentRow();
  if (row < 0 || static_cast<size_t>(row) >= window.Found().size()) return {};
  return GridRows(window)[static_cast<size_t>(row)];
}

void Search(TMF& window, const char* query) {
  window.SetQueryText(Cp1250Of(query));
  window.SearchClick();
}

// Waits for the reload of a change made just now: quiet time, reading, swap.
bool WaitIdle(TMF& window, int ms = 5000) {
  QTest::qWait(50);
  return QTest::qWaitFor([&] { return window.ReloadIdle(); }, ms);
}

// Holds every read of files whose path ends with `suffix`, as a huge file's read would take,
// until the loader is abandoned or Release is called (at most 30 s).
class THeldReads {
 public:
  explicit THeldReads(std::string suffix) : State(std::make_shared<TState>()) {
    TSectionLoader::SetReadHook([state = State, suffix = std::move(suffix)](
                                    const std::string& path, const std::atomic<bool>& stop) {
      if (!path.ends_with(suffix) || state->Released) return;
      ++state->Held;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!stop && !state->Released && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
  }
  ~THeldReads() {
    Release();
    TSectionLoader::SetReadHook({});
  }
  THeldReads(const THeldReads&) = delete;
  THeldReads& operator=(const THeldReads&) = delete;

  // Reads held so far, the ones let go included.
  int Held() const { return State->Held; }
  void Release() { State->Released = true; }

 private:
  struct TState {
    std::atomic<int> Held{0};
    std::atomic<bool> Released{false};
  };
  std::shared_ptr<TState> State;  // shared with the hook, which a worker may still run
};

}  // namespace

class TmfReloadTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    Folder = std::make_unique<TProgramFolder>();
    Folder->WriteGlossary();
    Services = std::make_unique<TScriptedServices>();
  }
  void cleanup() {
    Window.reset();
    Services.reset();
    Folder.reset();
  }

  void editedFileRunsTheLastSearchAgainWithoutCopying();
  void editedBoxKeepsItsRowsAndRow();
  void fileReplacedByRenameStaysWatched();
  void brokenFileKeepsEntriesThenMends();
  void filesListAddsAndRemovesSections();
  void filesListWaitsForThePanel();
  void modalBoxHoldsReloads();
  void fileRewrittenWithoutPauseReloadsOnce();
  void newerChangeSupersedesAReadUnderWay();
  void closingDoesNotWaitForAReadUnderWay();
  void panelConfirmedDuringAReadKeepsItsTicks();
  void textsFolderDeletedAndMadeAgain();
  void gridMenuOpensTheRowsSectionFile();

 private:
  void Start() {
    Window = StartWindow(*Folder, *Services);
    QVERIFY(Window->isEnabled());
  }

  std::unique_ptr<TProgramFolder> Folder;
  std::unique_ptr<TScriptedServices> Services;
  std::unique_ptr<TMF> Window;
};

void TmfReloadTest::editedFileRunsTheLastSearchAgainWithoutCopying() {
  Start();
  Window->TheList->setColumnWidth(0, 210);
  Search(*Window, "sword");
  QVERIFY(Window->ForSearch->font().bold());
  Services->Board.Puts.clear();

  Folder->Write("Texts/spells.txt",
                "Fireball\tOhnivá koule\r\nSword\tKouzelný meč\r\nHeal\tLéčení\r\n"
                "Swords\tMeče\r\n");
  QVERIFY(WaitIdle(*Window));
  QVERIFY(HasRow(*Window, "Swords", "Meče"));
  // The exact-match rule of a search: the last exact match is current; nothing was copied.
  QCOMPARE(CurrentEntry(*Window),
           (std::vector<std::string>{"sword", Cp1250Of("meč malý"), Cp1250Of("Předměty")}));
  QVERIFY(Services->Board.Puts.empty());
  QVERIFY(Window->ForSearch->font().bold());
  QCOMPARE(Window->QueryText(), std::string("sword"));
  QCOMPARE(Window->TheList->columnWidth(0), 210);
  QVERIFY(Services->Errors.empty());
  // Nothing is ever written by a reload.
  QVERIFY(!Folder->Exists("trelvana.ini"));
}

void TmfReloadTest::editedBoxKeepsItsRowsAndRow() {
  Start();
  Search(*Window, "s");  // no exact match
  Window->TheList->setCurrentIndex(Window->TheList->model()->index(1, 0));
  const std::vector<std::string> current = CurrentEntry(*Window);
  QCOMPARE(current[0], std::string("Shield"));
  Window->SetQueryText("sw");  // edited: normal font
  QVERIFY(!Window->ForSearch->font().bold());

  // Fire sword goes, a new matching line comes; the grid is not searched again.
  Folder->Write("Texts/items.txt",
                "Sword\tMeč\r\nShield\tŠtít\r\nsword\tmeč malý\r\nSpear\tKopí\r\n");
  QVERIFY(WaitIdle(*Window));
  QVERIFY(!HasRow(*Window, "Fire sword", "Ohnivý meč"));
  QVERIFY(!HasRow(*Window, "Spear", "Kopí"));
  QVERIFY(HasRow(*Window, "Shield", "Štít"));
  QCOMPARE(CurrentEntry(*Window), current);
  QVERIFY(!Window->ForSearch->font().bold());

  // The next search shows the new line.
  Search(*Window, "sp");
  QVERIFY(HasRow(*Window, "Spear", "Kopí"));
}

void TmfReloadTest::fileReplacedByRenameStaysWatched() {
  Start();
  Search(*Window, "axe");
  // As editors save: a new file beside it, renamed over it.
  Folder->Write("Texts/items.tmp", "Axe\tSekera\r\n");
  QVERIFY(std::rename((Folder->Path() + "Texts/items.tmp").c_str(),
                      (Folder->Path() + "Texts/items.txt").c_str()) == 0);
  QVERIFY(WaitIdle(*Window));
  QCOMPARE(GridRows(*Window),
           (std::vector<std::vector<std::string>>{{"Axe", "Sekera", Cp1250Of("Předměty")}}));
  // The replaced file is watched itself: a later edit in place is seen too.
  Folder->Write("Texts/items.txt", "Axe\tSekera\r\nBattle axe\tBitevní sekera\r\n");
  QVERIFY(WaitIdle(*Window));
  QVERIFY(HasRow(*Window, "Battle axe", "Bitevní sekera"));
  QVERIFY(Services->Errors.empty());
}

void TmfReloadTest::brokenFileKeepsEntriesThenMends() {
  Start();
  Search(*Window, "sword");
  const auto before = GridRows(*Window);
  const struct {
    const char* What;
    std::function<void()> Break;
    QString Error;
  } cases[] = {
      {"deleted", [&] { std::filesystem::remove(Folder->Path() + "Texts/items.txt"); },
       QStringLiteral("Soubor s překlady sekce 'Předměty' nelze znovu načíst: File not found.")},
      {"a folder in its place",
       [&] { std::filesystem::create_directory(Folder->Path() + "Texts/items.txt"); },
       QStringLiteral("Soubor s překlady sekce 'Předměty' nelze znovu načíst: File access "
                      "denied.")},
  };
  for (const auto& c : cases) {
    Services->Errors.clear();
    c.Break();
    QVERIFY2(WaitIdle(*Window), c.What);
    QCOMPARE(Services->Errors, std::vector<QString>{c.Error});
    QCOMPARE(GridRows(*Window), before);
    // Shown once: nothing further changes, nothing is shown again.
    QTest::qWait(400);
    QCOMPARE(Services->Errors.size(), size_t{1});
  }
  // Mended: the next change loads it.
  std::filesystem::remove(Folder->Path() + "Texts/items.txt");
  QVERIFY(WaitIdle(*Window));
  Services->Errors.clear();
  Folder->Write("Texts/items.txt", "Sword\tNový meč\r\n");
  QVERIFY(WaitIdle(*Window));
  QVERIFY(Services->Errors.empty());
  QVERIFY(HasRow(*Window, "Sword", "Nový meč"));
  QVERIFY(!HasRow(*Window, "Sword", "Meč"));
  QVERIFY(!Services->Terminated);
}

void TmfReloadTest::filesListAddsAndRemovesSections() {
  Folder->Write("trelvana.ini", "[Options]\r\nNové=0\r\nKouzla=1\r\n");
  Start();
  // Předměty unticked by the user, applied.
  Window->SettingsClick();
  Window->SearchWhere1->item(0)->setCheckState(Qt::Unchecked);
  Window->SetOKClick();
  // The settings file changes meanwhile: its state at start counts.
  Folder->Write("trelvana.ini", "[Options]\r\nNové=1\r\nDalší=0\r\n");
  Search(*Window, "e");

  Folder->Write("Texts/new.txt", "Elixir\tElixír\r\n");
  Folder->Write("Texts/more.txt", "Ether\tÉter\r\n");
  Folder->Write("Texts/Files.list",
                "Předměty a výbava\tPředměty\titems.txt\r\n"
                "Nové věci\tNové\tnew.txt\r\n"
                "Další\tDalší\tmore.txt\r\n");
  QVERIFY(WaitIdle(*Window));
  QCOMPARE(CheckList(*Window), (std::vector<std::pair<QString, bool>>{
                                   {QStringLiteral("Předměty    (Předměty a výbava)"), false},
                                   {QStringLiteral("Nové    (Nové věci)"), false},
                                   {QStringLiteral("Další    (Další)"), true}}));
  QCOMPARE(GridRows(*Window),
           (std::vector<std::vector<std::string>>{{"Ether", Cp1250Of("Éter"), Cp1250Of("Další")}}));
  // The unchanged line kept its entries: ticking it brings them back without a reload.
  Window->SettingsClick();
  Window->SearchWhere1->item(0)->setCheckState(Qt::Checked);
  Window->SetOKClick();
  QVERIFY(HasRow(*Window, "Shield", "Štít"));
  QVERIFY(Services->Errors.empty());
}

void TmfReloadTest::filesListWaitsForThePanel() {
  Start();
  Window->SettingsClick();
  Window->SearchWhere1->item(1)->setCheckState(Qt::Unchecked);
  Folder->Write("Texts/Files.list", "Předměty a výbava\tPředměty\titems.txt\r\n");
  // A section file is reloaded at once, over the sections as last applied.
  Folder->Write("Texts/spells.txt", "Frost\tMráz\r\n");
  QTest::qWait(800);
  QCOMPARE(Window->SearchWhere1->count(), 2);
  QVERIFY(Window->SearchWhere1->item(1)->checkState() == Qt::Unchecked);
  Window->SetQueryText({});
  Window->SearchClick();
  QVERIFY(HasRow(*Window, "Frost", "Mráz"));
  QVERIFY(!Window->ReloadIdle());

  Window->SetOKClick();
  QVERIFY(WaitIdle(*Window));
  QCOMPARE(CheckList(*Window), (std::vector<std::pair<QString, bool>>{
                                   {QStringLiteral("Předměty    (Předměty a výbava)"), true}}));
  QVERIFY(!HasRow(*Window, "Frost", "Mráz"));
}

void TmfReloadTest::modalBoxHoldsReloads() {
  Start();
  Search(*Window, "frost");
  QDialog box;
  box.setWindowModality(Qt::ApplicationModal);
  box.show();
  Folder->Write("Texts/spells.txt", "Frost\tMráz\r\n");
  QTest::qWait(800);
  QCOMPARE(Window->Found().size(), size_t{0});
  box.hide();
  QVERIFY(WaitIdle(*Window));
  QVERIFY(HasRow(*Window, "Frost", "Mráz"));
}

void TmfReloadTest::fileRewrittenWithoutPauseReloadsOnce() {
  Start();
  Search(*Window, "frost");
  QSignalSpy resets(Window->TheList->model(), &QAbstractItemModel::modelReset);
  // 100 rewrites a second for 1.5 s: never quiet, so no reload until the writing stops.
  for (int i = 0; i < 150; ++i) {
    Folder->Write("Texts/spells.txt", ("Frost\tMráz " + std::to_string(i) + "\r\n").c_str());
    QTest::qWait(10);
  }
  QCOMPARE(resets.count(), 0);
  QVERIFY(WaitIdle(*Window));
  QCOMPARE(resets.count(), 1);
  QVERIFY(HasRow(*Window, "Frost", "Mráz 149"));
}

void TmfReloadTest::newerChangeSupersedesAReadUnderWay() {
  Start();
  Search(*Window, "frost");
  QSignalSpy resets(Window->TheList->model(), &QAbstractItemModel::modelReset);
  THeldReads reads("/spells.txt");
  // Each change comes while the read of the one before is still under way: that read is
  // dropped without waiting for it, and only one read is ever under way.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) {
    Folder->Write("Texts/spells.txt", ("Frost\tMráz " + std::to_string(i) + "\r\n").c_str());
    QTRY_COMPARE_WITH_TIMEOUT(reads.Held(), i + 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(TSectionLoader::Busy(), 1, 2000);
    QCOMPARE(resets.count(), 0);
  }
  // Waiting for a held read would take its 30 s.
  QVERIFY(std::chrono::steady_clock::now() - start < std::chrono::seconds(20));
  reads.Release();
  QVERIFY(WaitIdle(*Window));
  QCOMPARE(resets.count(), 1);
  QCOMPARE(GridRows(*Window),
           (std::vector<std::vector<std::string>>{{"Frost", Cp1250Of("Mráz 2"), "Kouzla"}}));
  QCOMPARE(TSectionLoader::Busy(), 0);
}

void TmfReloadTest::closingDoesNotWaitForAReadUnderWay() {
  Start();
  THeldReads reads("/spells.txt");
  Folder->Write("Texts/spells.txt", "Frost\tMráz\r\n");
  QTRY_COMPARE_WITH_TIMEOUT(reads.Held(), 1, 5000);
  const auto start = std::chrono::steady_clock::now();
  Window->close();
  Window.reset();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
  std::printf("closing while a read was under way took %lld ms\n", static_cast<long long>(ms));
  // Waiting for the read would take its 30 s.
  QVERIFY2(ms < 10000, "closing waited for the read");
  // The abandoned read ends at once, in the background.
  QTRY_COMPARE_WITH_TIMEOUT(TSectionLoader::Busy(), 0, 5000);
}

void TmfReloadTest::panelConfirmedDuringAReadKeepsItsTicks() {
  Start();
  THeldReads reads("/spells.txt");
  Folder->Write("Texts/spells.txt", "Frost\tMráz\r\n");
  QTRY_COMPARE_WITH_TIMEOUT(reads.Held(), 1, 5000);
  Window->SettingsClick();
  Window->SearchWhere1->item(0)->setCheckState(Qt::Unchecked);
  Window->SetOKClick();
  reads.Release();
  QVERIFY(WaitIdle(*Window));
  Window->SetQueryText({});
  Window->SearchClick();
  QVERIFY(HasRow(*Window, "Frost", "Mráz"));
  QVERIFY(!HasRow(*Window, "Shield", "Štít"));
  QVERIFY(Window->SearchWhere1->item(0)->checkState() == Qt::Unchecked);
}

void TmfReloadTest::textsFolderDeletedAndMadeAgain() {
  Start();
  Search(*Window, "sword");
  const auto before = GridRows(*Window);
  std::filesystem::remove_all(Folder->Path() + "Texts");
  QVERIFY(WaitIdle(*Window));
  QVERIFY(!Services->Errors.empty());
  QCOMPARE(GridRows(*Window), before);
  Services->Errors.clear();

  Folder->WriteGlossary();
  Folder->Write("Texts/spells.txt", "Sword\tMagický meč\r\n");
  QVERIFY(WaitIdle(*Window));
  QVERIFY(Services->Errors.empty());
  QVERIFY(HasRow(*Window, "Sword", "Magický meč"));
  QVERIFY(HasRow(*Window, "Fire sword", "Ohnivý meč"));
  QCOMPARE(Window->SearchWhere1->count(), 2);
}

void TmfReloadTest::gridMenuOpensTheRowsSectionFile() {
  Start();
  std::vector<QUrl> opened;
  Window->SectionFileOpener = [&](const QUrl& url) {
    opened.push_back(url);
    return true;
  };
  Search(*Window, "heal");
  QCOMPARE(Window->CurrentRow(), 0);
  const QRect cell = Window->TheList->visualRect(Window->TheList->model()->index(0, 0));
  // A right click as the window system delivers it: the press, then the context menu event.
  QTest::mousePress(Window->TheList->viewport(), Qt::RightButton, {}, cell.center());
  QContextMenuEvent click(QContextMenuEvent::Mouse, cell.center(),
                          Window->TheList->viewport()->mapToGlobal(cell.center()));
  QApplication::sendEvent(Window->TheList->viewport(), &click);
  QTRY_VERIFY(Window->GridMenu->isVisible());
  QVERIFY(Window->GridOpenSection->isEnabled());
  Window->GridOpenSection->trigger();
  Window->GridMenu->hide();
  QCOMPARE(opened, std::vector<QUrl>{QUrl::fromLocalFile(
                       QString::fromStdString(Folder->Path() + "Texts/spells.txt"))});

  // Nothing found: the empty row has no section; Shift+F10 opens the menu too.
  Search(*Window, "nothing here");
  Window->TheList->setFocus();
  QTest::keyClick(Window->TheList, Qt::Key_F10, Qt::ShiftModifier);
  QTRY_VERIFY(Window->GridMenu->isVisible());
  QVERIFY(!Window->GridOpenSection->isEnabled());
  Window->GridMenu->hide();
  Window->GridOpenSectionClick();
  QCOMPARE(opened.size(), size_t{1});
}

QTEST_MAIN(TmfReloadTest)
#include "tmf_reload_test.moc"
