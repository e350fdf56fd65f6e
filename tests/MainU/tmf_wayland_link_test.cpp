// The window on a Wayland session of our own compositor: the clipboard service made for the
// data-control path, joined to the viewer chain as at start. Another program's copy comes back
// as its translation; when the compositor withdraws the link, the error box says so once and
// typed searches go on.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/clipboard_service.h"
#include "platform/wayland_clipboard.h"
#include "support/fake_compositor.h"
#include "support/read_pasted.h"
#include "support/window_fixture.h"

namespace {

// The application services of the session: boxes and errors go to the scripted services, the
// clipboard and its chain are the real ones.
class TSessionServices final : public TAppServices {
 public:
  explicit TSessionServices(TClipboardText& clipboard) : Board(clipboard), Chain(clipboard) {}

  TMsgResult MessageBox(const QString& text, const QString& caption, TMsgButtons buttons,
                        TMsgIcon icon) override {
    return Script.MessageBox(text, caption, buttons, icon);
  }
  void ShowError(const QString& errorText) override { Script.ShowError(errorText); }
  void ProcessMessages() override { Script.ProcessMessages(); }
  void Terminate() override { Script.Terminate(); }
  QString ChooseOpenFile(const QString& caption, const QString& filter) override {
    return Script.ChooseOpenFile(caption, filter);
  }
  QString ChooseSaveFile(const QString& caption, const QString& filter) override {
    return Script.ChooseSaveFile(caption, filter);
  }
  TClipboardText& Clipboard() override { return Board; }
  TClipboardViewerChain& ViewerChain() override { return Chain; }
  bool CanPlaceWindows() const override { return false; }

  TScriptedServices Script;

 private:
  TClipboardText& Board;
  TClipboardViewerChain Chain;
};

enum class TWithdrawal { Finished, ManagerRemoved, ConnectionClosed };

const char kUtf8[] = "text/plain;charset=utf-8";

}  // namespace

Q_DECLARE_METATYPE(TWithdrawal)

class TmfWaylandLinkTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup();
  void copyComesBackTranslated_data();
  void copyComesBackTranslated();
  void withdrawnLinkLeavesTypedSearches_data();
  void withdrawnLinkLeavesTypedSearches();
  void noDataControlTellsOnce();

 private:
  // Starts the window on a compositor offering ext-data-control or wlr-data-control.
  void Start(bool ext, uint32_t wlrVersion = 2);
  void Query(const char* utf8) {
    Window->SetQueryText(Cp1250Of(utf8));
    Window->Search->click();
  }

  std::unique_ptr<TProgramFolder> Folder;
  TPlatformChoice Choice;
  std::unique_ptr<TFakeCompositor> Compositor;
  std::unique_ptr<TClipboardText> Clipboard;
  std::unique_ptr<TSessionServices> Services;
  std::unique_ptr<TMF> Window;
};

void TmfWaylandLinkTest::Start(bool ext, uint32_t wlrVersion) {
  Folder = std::make_unique<TProgramFolder>();
  Folder->WriteGlossary();
  Compositor = std::make_unique<TFakeCompositor>(TFakeCompositor::TGlobals{ext, wlrVersion});
  Compositor->AcceptNextClient();
  Choice = {TClipboardPath::WaylandDataControl, "wayland"};
  Clipboard = MakeClipboardService(Choice);
  Services = std::make_unique<TSessionServices>(*Clipboard);
  ConnectClipboardNotices(Choice, *Clipboard, *Services);
  Window = std::make_unique<TMF>(Folder->Path(), *Services);
  Window->StartTimer->setInterval(1);
  Window->show();
  QVERIFY(QTest::qWaitFor([&] { return Window->isEnabled(); }, 5000));
}

void TmfWaylandLinkTest::cleanup() {
  Window.reset();
  Services.reset();
  Clipboard.reset();
  Compositor.reset();
  Folder.reset();
}

void TmfWaylandLinkTest::copyComesBackTranslated_data() {
  QTest::addColumn<bool>("ext");
  QTest::newRow("ext") << true;
  QTest::newRow("wlr") << false;
}

void TmfWaylandLinkTest::copyComesBackTranslated() {
  QFETCH(bool, ext);
  Start(ext, ext ? 0 : 2);
  QVERIFY(qobject_cast<TWaylandClipboard*>(Clipboard.get()));

  Compositor->Offer({{kUtf8, "Shield"}});

  QTRY_COMPARE(Window->ForSearch->text(), QStringLiteral("shield"));
  QCOMPARE(Window->Found().size(), size_t{1});
  QTRY_VERIFY(Compositor->ClientSelectionTypes().has_value());
  QCOMPARE(ReadPasted(Compositor->PasteClientSelection(kUtf8)), std::optional<std::string>("Štít"));
  // Our own write is not searched again ("štít" would find nothing).
  QTest::qWait(100);
  QCOMPARE(Window->ForSearch->text(), QStringLiteral("shield"));
  QCOMPARE(Window->Found().size(), size_t{1});
  QVERIFY(Services->Script.Errors.empty());
}

void TmfWaylandLinkTest::withdrawnLinkLeavesTypedSearches_data() {
  QTest::addColumn<bool>("ext");
  QTest::addColumn<TWithdrawal>("how");
  for (const bool ext : {true, false}) {
    const char* name = ext ? "ext" : "wlr";
    QTest::addRow("%s device finished", name) << ext << TWithdrawal::Finished;
    QTest::addRow("%s manager removed", name) << ext << TWithdrawal::ManagerRemoved;
    QTest::addRow("%s connection closed", name) << ext << TWithdrawal::ConnectionClosed;
  }
}

void TmfWaylandLinkTest::withdrawnLinkLeavesTypedSearches() {
  QFETCH(bool, ext);
  QFETCH(TWithdrawal, how);
  Start(ext, ext ? 0 : 2);
  Compositor->Offer({{kUtf8, "Sword"}});
  QTRY_COMPARE(Window->ForSearch->text(), QStringLiteral("sword"));

  switch (how) {
    case TWithdrawal::Finished:
      Compositor->FinishDevices();
      break;
    case TWithdrawal::ManagerRemoved:
      Compositor->RemoveManagers();
      break;
    case TWithdrawal::ConnectionClosed:
      Compositor->CloseClients();
      break;
  }

  const std::vector<QString> box{QStringLiteral(
      "Propojení se schránkou skončilo, zkopírovaná slova se už nevyhledávají. Slova můžete dál "
      "vyhledávat zapsáním do pole.")};
  QTRY_COMPARE(Services->Script.Errors, box);

  // Typed searches work as before; the exact match's copy goes nowhere and raises nothing.
  Query("heal");
  QCOMPARE(Window->Found().size(), size_t{1});
  QCOMPARE(GridRows(*Window)[0][1], Cp1250Of("Léčení"));
  QTest::keyClick(Window->TheList, Qt::Key_C, Qt::ControlModifier);
  // Later copies are not searched, and the link's end is told only once.
  Compositor->Offer({{kUtf8, "Fireball"}});
  Compositor->CloseClients();
  QTest::qWait(100);
  QCOMPARE(Window->ForSearch->text(), QStringLiteral("heal"));
  QCOMPARE(Services->Script.Errors, box);
  QVERIFY(Window->isEnabled());
}

void TmfWaylandLinkTest::noDataControlTellsOnce() {
  Start(false, 1);
  // wlr-data-control 1 lacks what we need: Qt's clipboard, and the information box once.
  QCOMPARE(Choice.Path, TClipboardPath::WaylandWithout);
  QVERIFY(!qobject_cast<TWaylandClipboard*>(Clipboard.get()));
  QTRY_COMPARE(Services->Script.Boxes.size(), size_t{1});
  QCOMPARE(Services->Script.Boxes[0].Text, NoClipboardLinkText());
  QCOMPARE(Services->Script.Boxes[0].Caption, QStringLiteral("Trelvana"));
  QVERIFY(Services->Script.Boxes[0].Icon == TMsgIcon::Information);
  Query("sword");
  QCOMPARE(Window->Found().size(), size_t{4});
  QTest::qWait(50);
  QCOMPARE(Services->Script.Boxes.size(), size_t{1});
}

QTEST_MAIN(TmfWaylandLinkTest)
#include "tmf_wayland_link_test.moc"
