// The guide: F1 wherever the focus is and the grid menu's "Nápověda (F1)" open the first of the
// services' guide files that exists; a box tells where the guide is when none opens it.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "support/window_test.h"

class TmfHelpTest : public TWindowTest {
  Q_OBJECT

 private slots:
  void init() {
    StartGlossaryWindow();
    // The first place is missing (no build beside an installed program), the second is there.
    Missing = QString::fromStdString(Folder->Path() + "doc/navod.html");
    Guide = QString::fromStdString(Folder->Path() + "share/doc/trelvana/navod.html");
    Folder->Write("share/doc/trelvana/navod.html", "<html></html>");
    Services->Guide = {Missing, Guide};
    Window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Window.get()));
  }
  void cleanup() { EndWindow(); }

  void f1OpensTheGuideWhereverTheFocusIs();
  void gridMenuOpensTheGuide();
  void boxSaysWhereTheGuideIs();

 private:
  QString Missing, Guide;
};

void TmfHelpTest::f1OpensTheGuideWhereverTheFocusIs() {
  QWidget* const focused[] = {Window->ForSearch, Window->TheList, Window->Search};
  for (QWidget* widget : focused) {
    Services->Opened.clear();
    widget->setFocus();
    QTest::keyClick(widget, Qt::Key_F1);
    QCOMPARE(Services->Opened, std::vector<QString>{Guide});
  }
  // With the settings panel shown instead of the grid, too.
  Window->Settings->click();
  Services->Opened.clear();
  QTest::keyClick(Window->SearchWhere1, Qt::Key_F1);
  QCOMPARE(Services->Opened, std::vector<QString>{Guide});
  QVERIFY(Services->Boxes.empty());
  // The box's text stays as it was: F1 types nothing.
  QCOMPARE(Window->ForSearch->text(), QString());
}

void TmfHelpTest::gridMenuOpensTheGuide() {
  QCOMPARE(Window->GridHelp->text(), QStringLiteral("Nápověda (F1)"));
  Query("nothing here");
  Window->TheList->setFocus();
  QTest::keyClick(Window->TheList, Qt::Key_F10, Qt::ShiftModifier);
  QTRY_VERIFY(Window->GridMenu->isVisible());
  // Also where no row is there to open a section file of.
  QVERIFY(Window->GridHelp->isEnabled());
  Window->GridHelp->trigger();
  Window->GridMenu->hide();
  QCOMPARE(Services->Opened, std::vector<QString>{Guide});
}

void TmfHelpTest::boxSaysWhereTheGuideIs() {
  // Found, but no program opens it: the box names the file.
  Services->OpenWorks = false;
  Window->HelpClick();
  QCOMPARE(Services->Boxes.size(), size_t{1});
  QCOMPARE(
      Services->Boxes[0].Text,
      QStringLiteral("Návod se nepodařilo otevřít v prohlížeči. Najdete ho v souboru\n") + Guide);
  QCOMPARE(Services->Boxes[0].Caption, QStringLiteral("Trelvana"));

  // Nowhere: nothing is opened, and the box names every place looked at.
  QFile::remove(Guide);
  Services->Opened.clear();
  Window->HelpClick();
  QVERIFY(Services->Opened.empty());
  QCOMPARE(Services->Boxes.size(), size_t{2});
  QCOMPARE(Services->Boxes[1].Text,
           QStringLiteral("Návod k programu nebyl nalezen. Program ho hledal v souborech:\n") +
               Missing + "\n" + Guide);
  QCOMPARE(Services->Boxes[1].Buttons, TMsgButtons::Ok);
}

QTEST_MAIN(TmfHelpTest)
#include "tmf_help_test.moc"
