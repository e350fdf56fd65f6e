// The settings panel and the save at closing: panel geometry and size lock, the search places,
// sections taken in and out, options acting before the panel is applied, and what a close
// stores (with the panel shown, maximised, or when the file can't be written).
#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include "platform_core/atomic_file.h"
#include "platform_core/ini_file.h"
#include "support/window_test.h"

// Lets a TRect travel inside a QVariant, which the addColumn and QFETCH calls for the bounds
// columns below rely on.
Q_DECLARE_METATYPE(TRect)

namespace {

// Gives the bounds of a window of this size in the middle of the desktop. The desktop's own Left
// and Top are added, so the result also holds where its origin is not 0,0. On a desktop of 1920 x
// 1080 at 0,0, a size of 360 x 300 gives left 780 and top 390; odd remainders are dropped by the
// integer division.
TRect CentredOnDesktop(int width, int height) {
  const TRect d = TMF::DesktopRect();
  const int left = d.Left + (d.Right - d.Left - width) / 2;
  const int top = d.Top + (d.Bottom - d.Top - height) / 2;
  return Bounds(left, top, width, height);
}

}  // namespace

// Qt Test calls init before a test function and cleanup after it, once per data row, so a row
// starts with its own window and its changes don't reach the next. Tests drive the window through
// its widgets, then compare its frame, its found entries or, after close(), the ini file it wrote.
class TmfSettingsTest : public TWindowTest {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void panelGeometry_data();
  void panelGeometry();
  void secondClickRemembersThePanelsBounds();
  void oneSearchPlaceAlwaysChecked();
  void sectionsTakeEffectWhenApplied();
  void optionsActBeforeApplying();
  void menuItems();
  void enteringTheBoxApplies();
  void focusReasonsThatApply_data();
  void focusReasonsThatApply();
  void closeWithPanelShown();
  void maximisedClose();
  void failedSaveStillCloses();
  void enterOnFocusedButtons();
  void unplacedWindowKeepsStoredPosition_data();
  void unplacedWindowKeepsStoredPosition();
  void unplacedWindowFitsTheScreen();
};

void TmfSettingsTest::init() { StartGlossaryWindow(); }

void TmfSettingsTest::cleanup() { EndWindow(); }

// The rows sit on both sides of the size the panel needs, 355 x 330. 400 x 310 is too low and 300
// x 500 too narrow, so both become a centred 360 x 300; 355 x 330 just fits and stays where it is,
// like 500 x 400.
void TmfSettingsTest::panelGeometry_data() {
  QTest::addColumn<TRect>("before");
  QTest::addColumn<TRect>("withPanel");
  QTest::newRow("400 x 310") << Bounds(10, 20, 400, 310) << CentredOnDesktop(360, 300);
  QTest::newRow("355 x 330") << Bounds(30, 40, 355, 330) << Bounds(30, 40, 355, 330);
  QTest::newRow("300 x 500") << Bounds(15, 25, 300, 500) << CentredOnDesktop(360, 300);
  QTest::newRow("500 x 400") << Bounds(5, 6, 500, 400) << Bounds(5, 6, 500, 400);
}

void TmfSettingsTest::panelGeometry() {
  QFETCH(TRect, before);
  QFETCH(TRect, withPanel);
  Window->SetFrameBounds(before);
  // The platform may apply a move or resize later, so the test waits here; a click made too early
  // could remember bounds other than these.
  QTRY_COMPARE(Window->FrameBounds(), before);

  Window->Settings->click();
  QCOMPARE(Window->FrameBounds(), withPanel);
  QVERIFY(!Window->SetP->isHidden());
  QVERIFY(Window->TheList->isHidden());
  // Locked: the window can be moved but not resized.
  QCOMPARE(Window->minimumSize(), Window->size());
  QCOMPARE(Window->maximumSize(), Window->size());
  // RestoreBounds holds the frame from before the panel, and applying the panel goes back to it.
  QCOMPARE(Window->RestoreBounds, before);

  Window->SetOK->click();
  QTRY_COMPARE(Window->FrameBounds(), before);
  QVERIFY(Window->SetP->isHidden());
  QVERIFY(!Window->TheList->isHidden());
  // QWIDGETSIZE_MAX is Qt's value for no upper limit, so this shows that the size lock is gone.
  QCOMPARE(Window->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  const QSize frame = Window->frameGeometry().size() - Window->size();
  // The smallest size is meant for the whole frame, while minimumSize() leaves the frame out; the
  // difference between the two is added before comparing.
  QCOMPARE(Window->minimumSize() + frame, QSize(250, 200));
}

void TmfSettingsTest::secondClickRemembersThePanelsBounds() {
  // A height of 310 is below the 330 the panel needs, so the first click already swaps this frame
  // for the centred 360 x 300.
  Window->SetFrameBounds(Bounds(10, 20, 400, 310));
  Window->Settings->click();
  Window->move(40, 50);
  Window->Settings->click();
  // Not a toggle: the panel stays, its bounds are remembered, and it is centred again.
  QVERIFY(!Window->SetP->isHidden());
  // The second click overwrites the 400 x 310 remembered first, so applying would now lead back to
  // the moved panel's bounds.
  QCOMPARE(Window->RestoreBounds, Bounds(40, 50, 360, 300));
  QCOMPARE(Window->FrameBounds(), CentredOnDesktop(360, 300));
}

void TmfSettingsTest::oneSearchPlaceAlwaysChecked() {
  // With the second place off, the first must be on, whatever the state was at the start; the
  // steps after this build on that.
  Window->SearchWhat2->setChecked(false);
  QVERIFY(Window->SearchWhat1->isChecked());
  Window->SearchWhat1->setChecked(false);
  QVERIFY(Window->SearchWhat2->isChecked());
  // Also checks that the first box stays off: the window answers by ticking the other place, not
  // by undoing the click.
  QVERIFY(!Window->SearchWhat1->isChecked());
  Window->SearchWhat2->setChecked(false);
  QVERIFY(Window->SearchWhat1->isChecked());
}

void TmfSettingsTest::sectionsTakeEffectWhenApplied() {
  const auto all = GridRows(*Window);
  Window->Settings->click();
  // Item 1 is the section "Kouzla" and item 0 "Předměty", as the keys read in closeWithPanelShown
  // show.
  Window->SearchWhere1->item(1)->setCheckState(Qt::Unchecked);
  Window->Search->click();
  // A search made while the panel is open still runs over the sections applied last, so the rows
  // are unchanged.
  QCOMPARE(GridRows(*Window), all);

  Window->SetOK->click();
  std::vector<std::vector<std::string>> items;
  // The third column holds the section's name in code page 1250, so the expected text is converted
  // first. Filtering the earlier rows keeps their order, which the grid must keep too.
  for (const auto& row : all)
    if (row[2] == Cp1250Of("Předměty")) items.push_back(row);
  QCOMPARE(GridRows(*Window), items);

  Window->Settings->click();
  Window->SearchWhere1->item(1)->setCheckState(Qt::Checked);
  Window->SetOK->click();
  QCOMPARE(GridRows(*Window), all);

  Window->Settings->click();
  Window->SWMnone->trigger();
  Window->SetOK->click();
  QVERIFY(Window->Master.empty());
  Window->SetQueryText("sword");
  Window->Search->click();
  // With no section left the search finds nothing, yet the grid's model still has one row. Its row
  // count is therefore no measure of hits; Found() is.
  QCOMPARE(Window->TheList->model()->rowCount(), 1);
  QVERIFY(Window->Found().empty());
}

void TmfSettingsTest::optionsActBeforeApplying() {
  Window->Settings->click();
  // Unlike the section ticks, these options are read by the next search without SetOK.
  Window->SearchHow1->setChecked(true);
  Window->SearchWhat1->setChecked(false);
  Window->SetQueryText(Cp1250Of("meč"));
  Window->Search->click();
  // Translations beginning with "meč" only; the panel stays shown.
  std::vector<std::string> translations;
  for (const auto& row : GridRows(*Window)) translations.push_back(row[1]);
  // "Meč" is found by "meč", so the comparison ignores case, for the Czech letter too.
  QCOMPARE(translations, (std::vector<std::string>{Cp1250Of("Meč"), Cp1250Of("meč malý")}));
  QVERIFY(!Window->SetP->isHidden());
}

void TmfSettingsTest::menuItems() {
  // One section off and the other on lets the inversion show on both: off, on becomes on, off.
  Window->SearchWhere1->item(0)->setCheckState(Qt::Unchecked);
  Window->SWMinvert->trigger();
  QCOMPARE(Window->SearchWhere1->item(0)->checkState(), Qt::Checked);
  QCOMPARE(Window->SearchWhere1->item(1)->checkState(), Qt::Unchecked);
  Window->SWMall->trigger();
  QCOMPARE(Window->SearchWhere1->item(1)->checkState(), Qt::Checked);
  Window->SWMnone->trigger();
  QCOMPARE(Window->SearchWhere1->item(0)->checkState(), Qt::Unchecked);
  QCOMPARE(Window->SWMall->text(), QStringLiteral("Označit vše"));
  QCOMPARE(Window->SWMnone->text(), QStringLiteral("Odznačit vše"));
  QCOMPARE(Window->SWMinvert->text(), QStringLiteral("Otočit označení"));
}

void TmfSettingsTest::enteringTheBoxApplies() {
  Window->Settings->click();
  Window->SearchWhere1->item(0)->setCheckState(Qt::Unchecked);
  // The event is sent straight to the box, so the result doesn't depend on the desktop giving the
  // test window real focus.
  QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
  QCoreApplication::sendEvent(Window->ForSearch, &focusIn);
  QVERIFY(Window->SetP->isHidden());
  // The glossary has seven entries when all sections are in; three are left without item 0.
  QCOMPARE(Window->Found().size(), size_t{3});
  // With the grid shown, entering the box does nothing.
  QCoreApplication::sendEvent(Window->ForSearch, &focusIn);
  QCOMPARE(Window->Found().size(), size_t{3});
}

void TmfSettingsTest::focusReasonsThatApply_data() {
  // The reason is kept as an int, which needs no metatype of its own, and cast back when the event
  // is built.
  QTest::addColumn<int>("reason");
  QTest::addColumn<bool>("applies");
  QTest::newRow("mouse") << int(Qt::MouseFocusReason) << true;
  QTest::newRow("Tab") << int(Qt::TabFocusReason) << true;
  // Focus that comes back with the window, or after a menu, is no entering of the box.
  QTest::newRow("window activation") << int(Qt::ActiveWindowFocusReason) << false;
  QTest::newRow("popup closed") << int(Qt::PopupFocusReason) << false;
}

void TmfSettingsTest::focusReasonsThatApply() {
  QFETCH(int, reason);
  QFETCH(bool, applies);
  Window->Settings->click();
  // The unticked section makes applying visible in the results: three entries if the focus applied
  // the panel, seven if it did not.
  Window->SearchWhere1->item(0)->setCheckState(Qt::Unchecked);
  QFocusEvent focusIn(QEvent::FocusIn, Qt::FocusReason(reason));
  QCoreApplication::sendEvent(Window->ForSearch, &focusIn);
  QCOMPARE(Window->SetP->isHidden(), applies);
  QCOMPARE(Window->Found().size(), applies ? size_t{3} : size_t{7});
}

void TmfSettingsTest::closeWithPanelShown() {
  Window->SetFrameBounds(Bounds(10, 20, 400, 310));
  QTRY_COMPARE(Window->FrameBounds(), Bounds(10, 20, 400, 310));
  Window->Settings->click();
  // This tick is never confirmed with SetOK, yet the close must store it.
  Window->SearchWhere1->item(0)->setCheckState(Qt::Unchecked);
  Window->ClipConn1->setChecked(false);
  Window->SetQueryText("heal");
  QVERIFY(Window->close());

  // The panel has shrunk the frame to 360 x 300 by now; what is stored is the frame from before it
  // opened.
  QCOMPARE(StoredBounds(Folder->IniPath()), Bounds(10, 20, 400, 310));
  const TIniFile ini(Folder->IniPath());
  // The section's name is itself the key, in code page 1250. The default "?" differs from both
  // stored values, so a missing key fails the comparison.
  QCOMPARE(ini.ReadString("Options", Cp1250Of("Předměty"), "?"), std::string("0"));
  QCOMPARE(ini.ReadString("Options", "Kouzla", "?"), std::string("1"));
  QCOMPARE(ini.ReadString("Options", "PasteFromClipboard", "?"), std::string("0"));
  QCOMPARE(ini.ReadString("Restore", "Maximized", "?"), std::string("0"));
  QCOMPARE(ini.ReadString("Restore", "SearchedWord", "?"), std::string("heal"));
  QCOMPARE(ini.ReadInteger("Restore", "TranWidth", -1), 139);
}

void TmfSettingsTest::maximisedClose() {
  Window->SetFrameBounds(Bounds(50, 60, 400, 340));
  // The normal bounds must have settled before maximising, as they are the ones expected in the
  // file.
  QTRY_COMPARE(Window->FrameBounds(), Bounds(50, 60, 400, 340));
  Window->showMaximized();
  QTRY_VERIFY(Window->isMaximized());
  QVERIFY(Window->close());

  const TIniFile ini(Folder->IniPath());
  QCOMPARE(ini.ReadString("Restore", "Maximized", "?"), std::string("1"));
  // The normal bounds are stored beside the flag, not the maximised size.
  QCOMPARE(StoredBounds(Folder->IniPath()), Bounds(50, 60, 400, 340));
}

void TmfSettingsTest::failedSaveStillCloses() {
  Folder->Write("trelvana.ini", "[Restore]\r\nSearchedWord=old\r\n");
  // The hook makes only the rename fail. That step puts the new content in place of the old file,
  // so the old content must survive.
  SetAtomicFileFaultHook([](TAtomicStep step) { return step == TAtomicStep::Rename; });
  QVERIFY(Window->close());

  const QString expected = QStringLiteral("Unable to write to ") +
                           QString::fromStdString(Folder->IniPath()) + QStringLiteral(".");
  // Comparing the whole list also proves that the error is told just once.
  QCOMPARE(Services->Errors, std::vector<QString>{expected});
  QVERIFY(!Window->isVisible());
  QCOMPARE(Folder->Read("trelvana.ini"), std::string("[Restore]\r\nSearchedWord=old\r\n"));
}

void TmfSettingsTest::enterOnFocusedButtons() {
  Window->activateWindow();
  // "Nastavení" opens the panel, "Potvrdit nastavení" applies it, "Hledej" searches.
  Window->Settings->setFocus();
  QTest::keyClick(Window->Settings, Qt::Key_Return);
  QVERIFY(!Window->SetP->isHidden());
  Window->SearchWhere1->item(0)->setCheckState(Qt::Unchecked);
  Window->SetOK->setFocus();
  // Key_Enter with the keypad modifier is the numeric keypad's key, a different code from
  // Key_Return, and it must press the button as well.
  QTest::keyClick(Window->SetOK, Qt::Key_Enter, Qt::KeypadModifier);
  QVERIFY(Window->SetP->isHidden());
  QCOMPARE(Window->Found().size(), size_t{3});
  Window->SetQueryText("heal");
  Window->Search->setFocus();
  QTest::keyClick(Window->Search, Qt::Key_Return);
  // The search runs over the three entries left by the applied panel, and "heal" matches one of
  // them.
  QCOMPARE(Window->Found().size(), size_t{1});
}

void TmfSettingsTest::unplacedWindowKeepsStoredPosition_data() {
  QTest::addColumn<QByteArray>("stored");
  QTest::addColumn<bool>("panel");
  QTest::addColumn<bool>("maximise");
  QTest::addColumn<TRect>("saved");
  // The stored size, 420 x 360, differs from the 500 x 400 set later, so the saved bounds show
  // which part came from the file and which from the window.
  const QByteArray at = "[Restore]\r\nLeft=100\r\nTop=120\r\nWidth=420\r\nHeight=360\r\n";
  QTest::newRow("resized") << at << false << false << Bounds(100, 120, 500, 400);
  QTest::newRow("panel open at close") << at << true << false << Bounds(100, 120, 500, 400);
  QTest::newRow("maximised") << at << false << true << Bounds(100, 120, 500, 400);
  // Without stored bounds the centred position is the default written back.
  QTest::newRow("no file") << QByteArray() << false << false << [] {
    // The position belongs to a centred 355 x 330 window and is not worked out again for the new
    // size. On a 1920 x 1080 desktop that is 782,375, saved with right 1282 and bottom 775.
    TRect b = CentredOnDesktop(355, 330);
    b.Right = b.Left + 500;
    b.Bottom = b.Top + 400;
    return b;
  }();
}

// Where windows cannot be placed, the size is applied and saved, the position is only kept.
void TmfSettingsTest::unplacedWindowKeepsStoredPosition() {
  QFETCH(QByteArray, stored);
  QFETCH(bool, panel);
  QFETCH(bool, maximise);
  QFETCH(TRect, saved);
  // The window from init() goes first, so that the ini file and the placing flag are set before
  // the next one starts and reads them.
  Window.reset();
  if (!stored.isEmpty()) Folder->Write("trelvana.ini", stored.constData());
  Services->PlacesWindows = false;
  Window = StartWindow(*Folder, *Services);
  QVERIFY(Window->isEnabled());
  const QPoint shown = Window->frameGeometry().topLeft();
  if (!stored.isEmpty()) {
    QCOMPARE(Window->frameGeometry().size(), QSize(420, 360));
    // The window stands where the platform put it, not at the stored position.
    QVERIFY(shown != QPoint(100, 120));
  }

  const QSize frame = Window->frameGeometry().size() - Window->size();
  // resize() takes the size without the frame, so the frame's share is taken off to reach 500 x
  // 400 outside.
  Window->resize(QSize(500, 400) - frame);
  QTRY_COMPARE(Window->frameGeometry().size(), QSize(500, 400));
  if (panel) {
    // A window of at least the design size keeps its size with the panel; none moves.
    Window->Settings->click();
    QCOMPARE(Window->frameGeometry().topLeft(), shown);
  }
  if (maximise) {
    Window->showMaximized();
    QTRY_VERIFY(Window->isMaximized());
  }
  QVERIFY(Window->close());
  // All rows end in the same rule: the size comes from the window's normal state, the position
  // from the file or its default.
  QCOMPARE(StoredBounds(Folder->IniPath()), saved);
}

// Where windows cannot be placed, the stored size is given before the first show, fitted into
// the screen's free area; the size read is saved again while the window keeps the fitted one.
// Placed windows (X11) keep the stored bounds exactly.
void TmfSettingsTest::unplacedWindowFitsTheScreen() {
  Window.reset();
  Folder->Write("trelvana.ini", "[Restore]\r\nLeft=40\r\nTop=30\r\nWidth=3000\r\nHeight=2000\r\n");
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  Services->PlacesWindows = false;
  // The window is built directly here, because its size has to be read before start-up shows it.
  Window = std::make_unique<TMF>(Folder->Path(), *Services);
  const QSize before = Window->frameGeometry().size();
  QVERIFY2(before.width() <= area.width() && before.height() <= area.height(),
           qPrintable(QStringLiteral("%1 x %2").arg(before.width()).arg(before.height())));
  // The lower limit tells a size cut down to the screen from one that was ignored in favour of a
  // small default.
  QVERIFY(before.width() > area.width() / 2 && before.height() > area.height() / 2);
  QVERIFY(RunStartUp(*Window, *Services));
  QCOMPARE(Window->frameGeometry().size(), before);
  // Closed at the fitted size: the file keeps what it held.
  QVERIFY(Window->close());
  // The fitted size is not written back, so 3000 x 2000 remains for a larger screen.
  QCOMPARE(StoredBounds(Folder->IniPath()), Bounds(40, 30, 3000, 2000));

  // Resized by the user: the new size is saved.
  Window = StartWindow(*Folder, *Services);
  Window->resize(QSize(500, 400) - (Window->frameGeometry().size() - Window->size()));
  QTRY_COMPARE(Window->frameGeometry().size(), QSize(500, 400));
  QVERIFY(Window->close());
  QCOMPARE(StoredBounds(Folder->IniPath()), Bounds(40, 30, 500, 400));

  // Placed windows get the stored bounds as they are.
  Folder->Write("trelvana.ini", "[Restore]\r\nLeft=40\r\nTop=30\r\nWidth=3000\r\nHeight=2000\r\n");
  // The file was written anew because the last close left 500 x 400 in it. With placing on, the
  // size is not cut to the screen.
  Services->PlacesWindows = true;
  Window = StartWindow(*Folder, *Services);
  QCOMPARE(Window->FrameBounds(), Bounds(40, 30, 3000, 2000));
}

QTEST_MAIN(TmfSettingsTest)
#include "tmf_settings_test.moc"
