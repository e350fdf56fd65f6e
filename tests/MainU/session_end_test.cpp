// The end of a session: a termination request closes the window as its close button would and
// ends with 0, or 1 when the save fails; during the start-up, and for a second request while
// closing, it ends at once; the session manager's save request writes the settings and leaves
// the window as it is.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <signal.h>

#include "MainU/session_end.h"
#include "platform/qt_app_services.h"
#include "platform/termination_signals.h"
#include "platform_core/atomic_file.h"
#include "platform_core/ini_file.h"
#include "support/window_test.h"

class SessionEndTest : public TWindowTest {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void signalClosesAsTheCloseButton();
  void failedSaveEndsWithOne();
  void openBoxIsClosedFirst();
  void signalDuringStartUpEndsAtOnce();
  void secondSignalWhileClosingEndsAtOnce();
  void signalDuringTheSave_data();
  void signalDuringTheSave();
  void commitDataKeepsAMaximisedWindow();
  void commitDataWithPanelShown();
  void commitDataDuringStartUpWritesNothing();

 private:
  void StartEnabledWindow() {
    Window = StartWindow(*Folder, *Services);
    QVERIFY(Window->isEnabled());
    MakeSessionEnd();
  }
  void MakeSessionEnd() {
    End = std::make_unique<TSessionEnd>(
        *Window, [this](int code) { EndedNow.push_back(code); },
        [this](int code) { Exits.push_back(code); });
  }

  std::unique_ptr<TSessionEnd> End;
  std::vector<int> EndedNow;  // codes of ends at once
  std::vector<int> Exits;     // codes of ends of the message loop
};

void SessionEndTest::init() {
  MakeFolderAndServices();
  EndedNow.clear();
  Exits.clear();
}

void SessionEndTest::cleanup() {
  End.reset();
  EndWindow();
}

void SessionEndTest::signalClosesAsTheCloseButton() {
  StartEnabledWindow();
  Window->SetQueryText("heal");
  Window->Settings->click();
  Window->ClipConn2->setChecked(false);

  End->TerminationRequested();

  QCOMPARE(Exits, std::vector<int>{0});
  QVERIFY(EndedNow.empty());
  QVERIFY(!Window->isVisible());
  // The panel was applied, as a close applies it.
  QVERIFY(Window->SetP->isHidden());
  const TIniFile ini(Folder->IniPath());
  QCOMPARE(ini.ReadString("Options", "CopyToClipboard", "?"), std::string("0"));
  QCOMPARE(ini.ReadString("Restore", "SearchedWord", "?"), std::string("heal"));
  QVERIFY(Services->Errors.empty());
}

void SessionEndTest::failedSaveEndsWithOne() {
  StartEnabledWindow();
  Folder->Write("trelvana.ini", "[Restore]\r\nSearchedWord=old\r\n");
  SetAtomicFileFaultHook([](TAtomicStep step) { return step == TAtomicStep::Rename; });

  End->TerminationRequested();

  QCOMPARE(Exits, std::vector<int>{1});
  // Nobody is there to answer a box: the error went to standard error.
  QVERIFY(Services->Errors.empty());
  QCOMPARE(Folder->Read("trelvana.ini"), std::string("[Restore]\r\nSearchedWord=old\r\n"));
}

void SessionEndTest::openBoxIsClosedFirst() {
  StartEnabledWindow();
  TQtAppServices real(Services->Board, Services->Chain);
  bool stillOpen = false;
  QTimer::singleShot(0, this, [this] { End->TerminationRequested(); });
  // Should the box stay open, it is closed here and the test fails.
  QTimer::singleShot(3000, this, [&stillOpen] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      stillOpen = true;
      box->close();
    }
  });
  real.ShowError(QStringLiteral("Cannot open clipboard"));

  QVERIFY(!stillOpen);
  QCOMPARE(Exits, std::vector<int>{0});
  QVERIFY(!Window->isVisible());
  QVERIFY(Folder->Exists("trelvana.ini"));
}

void SessionEndTest::signalDuringStartUpEndsAtOnce() {
  Window = std::make_unique<TMF>(Folder->Path(), *Services);
  MakeSessionEnd();
  // The request arrives while the start-up sequence lets waiting messages be handled.
  Services->OnProcess = [this] {
    if (EndedNow.empty()) End->TerminationRequested();
  };
  Window->StartTimer->setInterval(1);
  Window->show();
  QTRY_VERIFY(!EndedNow.empty());

  QCOMPARE(EndedNow, std::vector<int>{0});
  QVERIFY(Exits.empty());
  QVERIFY(!Folder->Exists("trelvana.ini"));
}

void SessionEndTest::secondSignalWhileClosingEndsAtOnce() {
  StartEnabledWindow();
  Window->SetQueryText("heal");
  Window->Settings->click();
  // Applying the panel searches and copies the exact match; a second request comes meanwhile.
  connect(&Services->Board, &TClipboardText::Changed, End.get(),
          [this] { End->TerminationRequested(); });

  End->TerminationRequested();

  QCOMPARE(EndedNow, std::vector<int>{1});
}

void SessionEndTest::signalDuringTheSave_data() {
  QTest::addColumn<int>("step");
  QTest::addColumn<bool>("byCloseButton");  // else a first signal started the close
  for (const auto& [name, step] : {std::pair{"temporary file", TAtomicStep::CreateTemp},
                                   {"write", TAtomicStep::Write},
                                   {"sync", TAtomicStep::Sync},
                                   {"rename", TAtomicStep::Rename}}) {
    QTest::addRow("signal, then another at the %s", name) << int(step) << false;
    QTest::addRow("close button, then a signal at the %s", name) << int(step) << true;
  }
}

void SessionEndTest::signalDuringTheSave() {
  QFETCH(int, step);
  QFETCH(bool, byCloseButton);
  const char* old = "[Restore]\r\nSearchedWord=old\r\n";
  Folder->Write("trelvana.ini", old);
  StartEnabledWindow();
  TTerminationSignals termination;
  connect(&termination, &TTerminationSignals::Requested, End.get(),
          [this] { End->TerminationRequested(); });
  Window->SetQueryText("heal");
  // The bytes that a save of this state gives over the old file.
  End->CommitDataRequested();
  const std::string saved = Folder->Read("trelvana.ini");
  QVERIFY(saved.find("SearchedWord=heal") != std::string::npos);
  Folder->Write("trelvana.ini", old);

  // A real signal in the middle of the save; its handler only notes it.
  bool raised = false;
  SetAtomicFileFaultHook([&](TAtomicStep at) {
    if (int(at) == step && !raised) raised = (::raise(SIGTERM) == 0);
    return false;
  });
  if (byCloseButton) {
    QVERIFY(Window->close());
  } else {
    QVERIFY(::raise(SIGTERM) == 0);
    QTRY_VERIFY(!Exits.empty());
  }
  QVERIFY(raised);
  // The save finished and the file is whole and new, with nothing left beside it.
  QCOMPARE(Folder->Read("trelvana.ini"), saved);
  QCOMPARE(QDir(QString::fromStdString(Folder->Path())).entryList({"trelvana.ini.tmp*"}),
           QStringList());
  if (byCloseButton) {
    // The signal that came during the close button's save ends with 0, saving nothing more.
    QTRY_COMPARE(Exits, std::vector<int>{0});
    QVERIFY(EndedNow.empty());
  } else {
    // The second signal, read once the save has returned, ends at once.
    QCOMPARE(Exits, std::vector<int>{0});
    QTRY_COMPARE(EndedNow, std::vector<int>{1});
  }
  QCOMPARE(Folder->Read("trelvana.ini"), saved);
  QVERIFY(Services->Errors.empty());
}

void SessionEndTest::commitDataKeepsAMaximisedWindow() {
  StartEnabledWindow();
  Window->SetFrameBounds(Bounds(50, 60, 400, 340));
  QTRY_COMPARE(Window->FrameBounds(), Bounds(50, 60, 400, 340));
  Window->showMaximized();
  QTRY_VERIFY(Window->isMaximized());
  Window->SetQueryText("heal");

  End->CommitDataRequested();

  QVERIFY(Window->isMaximized());
  QVERIFY(Window->isVisible());
  const TIniFile ini(Folder->IniPath());
  QCOMPARE(ini.ReadString("Restore", "Maximized", "?"), std::string("1"));
  QCOMPARE(StoredBounds(Folder->IniPath()), Bounds(50, 60, 400, 340));
  QCOMPARE(ini.ReadString("Restore", "SearchedWord", "?"), std::string("heal"));
  QVERIFY(Exits.empty() && EndedNow.empty());

  // The window was not closed: a later close saves again.
  Window->SetQueryText("sword");
  QVERIFY(Window->close());
  QCOMPARE(TIniFile(Folder->IniPath()).ReadString("Restore", "SearchedWord", "?"),
           std::string("sword"));
}

void SessionEndTest::commitDataWithPanelShown() {
  StartEnabledWindow();
  Window->SetFrameBounds(Bounds(10, 20, 300, 250));
  QTRY_COMPARE(Window->FrameBounds(), Bounds(10, 20, 300, 250));
  // Opening the panel makes the small window bigger; a close would return it first.
  Window->Settings->click();
  Window->ClipConn1->setChecked(false);

  End->CommitDataRequested();

  QVERIFY(!Window->SetP->isHidden());
  QCOMPARE(StoredBounds(Folder->IniPath()), Bounds(10, 20, 300, 250));
  QCOMPARE(TIniFile(Folder->IniPath()).ReadString("Options", "PasteFromClipboard", "?"),
           std::string("0"));
}

void SessionEndTest::commitDataDuringStartUpWritesNothing() {
  Window = std::make_unique<TMF>(Folder->Path(), *Services);
  MakeSessionEnd();
  End->CommitDataRequested();
  QVERIFY(!Folder->Exists("trelvana.ini"));
}

QTEST_MAIN(SessionEndTest)
#include "session_end_test.moc"
