// The Wayland clipboard against a compositor of our own, on either data-control protocol: the
// protocol chosen, other programs' offers read as Windows-1250 text, our own writes served and
// known as ours, and a compositor that withdraws the link or breaks the connection.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/platform_choice.h"
#include "platform/wayland_clipboard.h"
#include "platform_core/cp1250.h"
#include "support/fake_compositor.h"
#include "support/read_pasted.h"

namespace {

// The one data-control protocol that the compositor of a test row offers.
enum class TSide { Ext, Wlr };

// Offers exactly one protocol, so a test cannot pass by way of the other. The wlr side uses
// version 2 because version 1 alone gives no link, as choosesTheProtocol() checks.
TFakeCompositor::TGlobals GlobalsOf(TSide side) {
  return side == TSide::Ext ? TFakeCompositor::TGlobals{true, 0}
                            : TFakeCompositor::TGlobals{false, 2};
}

const char* NameOf(TSide side) {
  return side == TSide::Ext ? "ext_data_control_manager_v1" : "zwlr_data_control_manager_v1";
}

// How the compositor ends the link.
enum class TWithdrawal {
  Finished,
  ManagerRemoved,
  SeatRemoved,
  ConnectionClosed,
  ProtocolError,
  Everything,  // several of them in one message from the compositor
};

// Has no default branch, so a compiler that warns about unhandled enumerators points here when
// TWithdrawal grows.
void Withdraw(TFakeCompositor& compositor, TWithdrawal how) {
  switch (how) {
    case TWithdrawal::Finished:
      return compositor.FinishDevices();
    case TWithdrawal::ManagerRemoved:
      return compositor.RemoveManagers();
    case TWithdrawal::SeatRemoved:
      return compositor.RemoveSeat();
    case TWithdrawal::ConnectionClosed:
      return compositor.CloseClients();
    case TWithdrawal::ProtocolError:
      return compositor.RaiseProtocolError();
    case TWithdrawal::Everything:
      return compositor.WithdrawEverything();
  }
}

// AcceptNextClient() comes first, so the compositor is ready for the connection that Connect()
// opens. The result is null when there is no link, and callers check it before use. Events are
// drained before the caller attaches its spies, which then count from zero.
std::unique_ptr<TWaylandClipboard> ConnectTo(TFakeCompositor& compositor) {
  compositor.AcceptNextClient();
  auto clipboard = TWaylandClipboard::Connect();
  // The notice of the selection found at start is not what the tests look at.
  QCoreApplication::processEvents();
  return clipboard;
}

bool Has(const std::vector<std::string>& types, const char* type) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

}  // namespace

// Needed for these types to be stored in a QVariant, which is how addColumn(), the rows and QFETCH
// pass them.
Q_DECLARE_METATYPE(TSide)
Q_DECLARE_METATYPE(TWithdrawal)
Q_DECLARE_METATYPE(TOfferedData)
Q_DECLARE_METATYPE(std::optional<std::string>)
Q_DECLARE_METATYPE(TCompositor)

class WaylandClipboardTest : public QObject {
  Q_OBJECT

 private slots:
  void choosesTheProtocol_data();
  void choosesTheProtocol();
  void readsOtherProgramsText_data();
  void readsOtherProgramsText();
  void textOfferedBeforeStart_data() { Sides(); }
  void textOfferedBeforeStart();
  void ownWritesAreServedAndOurs_data() { Sides(); }
  void ownWritesAreServedAndOurs();
  void answerToAnOverwrittenTextIsNotWritten_data() { Sides(); }
  void answerToAnOverwrittenTextIsNotWritten();
  void withdrawalEndsTheLinkOnce_data();
  void withdrawalEndsTheLinkOnce();

 private:
  // Kept out of the slots, since Qt Test would otherwise run it as a test of its own.
  static void Sides() {
    QTest::addColumn<TSide>("side");
    QTest::newRow("ext") << TSide::Ext;
    QTest::newRow("wlr") << TSide::Wlr;
  }
};

void WaylandClipboardTest::choosesTheProtocol_data() {
  QTest::addColumn<bool>("ext");
  QTest::addColumn<uint>("wlrVersion");
  QTest::addColumn<TCompositor>("probe");
  QTest::addColumn<QString>("bound");  // empty: no link

  QTest::newRow("ext only") << true << 0u << TCompositor::OffersDataControl
                            << QStringLiteral("ext_data_control_manager_v1");
  QTest::newRow("wlr 2 only") << false << 2u << TCompositor::OffersDataControl
                              << QStringLiteral("zwlr_data_control_manager_v1");
  // Either protocol alone would do here, so the row fixes the order of preference.
  QTest::newRow("both: ext preferred") << true << 2u << TCompositor::OffersDataControl
                                       << QStringLiteral("ext_data_control_manager_v1");
  // The global is there but too old, and that counts as no data control at all, for the probe as
  // for the link.
  QTest::newRow("wlr 1 only") << false << 1u << TCompositor::WithoutDataControl << QString();
  QTest::newRow("neither") << false << 0u << TCompositor::WithoutDataControl << QString();
}

// Asks the same compositor twice, through the probe and through a real connection, because the two
// answers must agree: a probe that promises data control where Connect() fails would mislead its
// caller.
void WaylandClipboardTest::choosesTheProtocol() {
  QFETCH(bool, ext);
  QFETCH(uint, wlrVersion);
  QFETCH(TCompositor, probe);
  QFETCH(QString, bound);
  TFakeCompositor compositor({ext, wlrVersion});

  // The probe and the link are admitted separately, each by its own AcceptNextClient().
  compositor.AcceptNextClient();
  QCOMPARE(AskCompositor(), probe);

  compositor.AcceptNextClient();
  const auto clipboard = TWaylandClipboard::Connect();
  if (bound.isEmpty()) {
    QVERIFY(!clipboard);
    // A refused connection must not leave a device behind.
    QCOMPARE(compositor.DeviceCount(), 0);
  } else {
    QVERIFY(clipboard);
    QCOMPARE(QString::fromLatin1(clipboard->ProtocolName()), bound);
    // One device even when both protocols are offered: the one not chosen is left alone.
    QCOMPARE(compositor.DeviceCount(), 1);
  }
}

void WaylandClipboardTest::readsOtherProgramsText_data() {
  QTest::addColumn<TSide>("side");
  QTest::addColumn<TOfferedData>("offer");
  QTest::addColumn<std::optional<std::string>>("text");

  const std::optional<std::string> none;
  for (const TSide side : {TSide::Ext, TSide::Wlr}) {
    // Starts a row with its side and returns it, so the caller's << goes on with the offer and the
    // expected text. Row names become "ext secret", "wlr secret" and so on.
    const auto row = [side](const char* name) -> QTestData& {
      return QTest::addRow("%s %s", side == TSide::Ext ? "ext" : "wlr", name) << side;
    };
    row("Czech in UTF-8") << TOfferedData{{"text/plain;charset=utf-8", "Příliš žluťoučký kůň"}}
                          << std::optional(cp1250::FromUtf8("Příliš žluťoučký kůň"));
    // The less preferred type stands first and holds another text, so taking the first text type
    // would yield "jiný" and fail.
    row("UTF-8 type preferred") << TOfferedData{{"text/plain", "jiný"},
                                                {"text/plain;charset=utf-8", "Štít"}}
                                << std::optional(cp1250::FromUtf8("Štít"));
    row("STRING only") << TOfferedData{{"STRING", "Heal"}} << std::optional<std::string>("Heal");
    // The length 9 counts bytes: č takes two in UTF-8, so "Meč" is 4, the NUL 1 and "tail" 4.
    row("cut at NUL") << TOfferedData{{"UTF8_STRING", std::string("Meč\0tail", 9)}}
                      << std::optional(cp1250::FromUtf8("Meč"));
    row("picture only") << TOfferedData{{"image/png", "\x89PNG"}} << none;
    // The text is offered under the best type, yet the hint overrules it.
    row("secret") << TOfferedData{{"x-kde-passwordManagerHint", "secret"},
                                  {"text/plain;charset=utf-8", "hunter2"}}
                  << none;
  }
}

void WaylandClipboardTest::readsOtherProgramsText() {
  QFETCH(TSide, side);
  QFETCH(TOfferedData, offer);
  QFETCH(std::optional<std::string>, text);
  TFakeCompositor compositor(GlobalsOf(side));
  const auto clipboard = ConnectTo(compositor);
  QVERIFY(clipboard);
  // Makes sure the row really runs on the protocol it is named after.
  QCOMPARE(QString::fromLatin1(clipboard->ProtocolName()), QString::fromLatin1(NameOf(side)));
  QSignalSpy changed(clipboard.get(), &TClipboardText::Changed);

  compositor.Offer(offer);

  // Polls while the event loop runs, as the news of the offer arrives over the connection. Rows
  // without readable text must report a change too.
  QTRY_COMPARE(changed.count(), 1);
  QCOMPARE(changed[0][0].toBool(), false);
  QCOMPARE(clipboard->ReadText(), text);

  // Cleared to nothing: a change without text.
  compositor.ClearSelection();
  // The count must grow even for the rows that had no text before.
  QTRY_COMPARE(changed.count(), 2);
  QVERIFY(!clipboard->ReadText());
}

// Calls Connect() directly and not through ConnectTo(), which runs the event loop: the text has to
// be readable as soon as Connect() returns, before any event is processed.
void WaylandClipboardTest::textOfferedBeforeStart() {
  QFETCH(TSide, side);
  TFakeCompositor compositor(GlobalsOf(side));
  compositor.Offer({{"text/plain;charset=utf-8", "Ohnivá koule"}});
  compositor.AcceptNextClient();
  const auto clipboard = TWaylandClipboard::Connect();
  QVERIFY(clipboard);
  // Read at once, as the window does when it joins the chain.
  QCOMPARE(clipboard->ReadText(), std::optional(cp1250::FromUtf8("Ohnivá koule")));
}

// Follows the selection through three owners, with one more notice for each: our own write,
// another program's copy, and an offer bearing our mark. The flag must read true, false, true.
void WaylandClipboardTest::ownWritesAreServedAndOurs() {
  QFETCH(TSide, side);
  TFakeCompositor compositor(GlobalsOf(side));
  const auto clipboard = ConnectTo(compositor);
  QVERIFY(clipboard);
  QSignalSpy changed(clipboard.get(), &TClipboardText::Changed);

  // PutText takes Windows-1250 and pastes come out as UTF-8: č goes in as the byte E8 and leaves
  // as C4 8D.
  clipboard->PutText(cp1250::FromUtf8("Meč malý"));

  QTRY_COMPARE(changed.count(), 1);
  QCOMPARE(changed[0][0].toBool(), true);
  QCOMPARE(clipboard->ReadText(), std::optional(cp1250::FromUtf8("Meč malý")));
  // What the compositor was told, independent of what our side believes it owns. It is empty when
  // no client holds the selection.
  const auto types = compositor.ClientSelectionTypes();
  QVERIFY(types);
  for (const char* type : {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT",
                           "STRING", "application/x-trelvana-own"})
    QVERIFY2(Has(*types, type), type);
  // Another program pastes it, as UTF-8 under each text type.
  QCOMPARE(ReadPasted(compositor.PasteClientSelection("text/plain;charset=utf-8")),
           std::optional<std::string>("Meč malý"));
  // The oldest type name gets the same UTF-8 bytes, not the Windows-1250 ones.
  QCOMPARE(ReadPasted(compositor.PasteClientSelection("STRING")),
           std::optional<std::string>("Meč malý"));

  // Another program's copy replaces ours.
  compositor.Offer({{"text/plain;charset=utf-8", "Shield"}});
  QTRY_COMPARE(changed.count(), 2);
  QCOMPARE(changed[1][0].toBool(), false);
  QCOMPARE(clipboard->ReadText(), std::optional<std::string>("Shield"));
  // Our offer must be gone from the compositor, not merely hidden by the newer one.
  QVERIFY(!compositor.ClientSelectionTypes());

  // An offer that carries our mark (another of our windows) is ours too.
  compositor.Offer({{"application/x-trelvana-own", "1"}, {"text/plain;charset=utf-8", "Štít"}});
  // We did not write this one, so the mark among the offered types is all that can make it ours.
  QTRY_COMPARE(changed.count(), 3);
  QCOMPARE(changed[2][0].toBool(), true);
  QCOMPARE(clipboard->ReadText(), std::optional(cp1250::FromUtf8("Štít")));
}

// Another program copies again between our read of its text and our answer to it: the answer
// would replace the newer copy, so it is not written, and the newer text comes as a change.
void WaylandClipboardTest::answerToAnOverwrittenTextIsNotWritten() {
  QFETCH(TSide, side);
  TFakeCompositor compositor(GlobalsOf(side));
  const auto clipboard = ConnectTo(compositor);
  QVERIFY(clipboard);
  QSignalSpy changed(clipboard.get(), &TClipboardText::Changed);
  compositor.Offer({{"text/plain;charset=utf-8", "Sword"}});
  QTRY_COMPARE(changed.count(), 1);

  // One turn of the event loop, as the window's handler takes it: read, newer copy, answer.
  QCOMPARE(clipboard->ReadText(), std::optional<std::string>("Sword"));
  compositor.Offer({{"text/plain;charset=utf-8", "Shield"}});
  clipboard->PutText(cp1250::FromUtf8("Meč"));

  QTRY_COMPARE(changed.count(), 2);
  QCOMPARE(changed[1][0].toBool(), false);
  QCOMPARE(clipboard->ReadText(), std::optional<std::string>("Shield"));
  QTest::qWait(100);  // a written answer would have reached the compositor by now
  QVERIFY(!compositor.ClientSelectionTypes());
  QCOMPARE(changed.count(), 2);

  // An answer in a later turn, to the text now read, is written.
  QCOMPARE(clipboard->ReadText(), std::optional<std::string>("Shield"));
  clipboard->PutText(cp1250::FromUtf8("Štít"));
  QTRY_VERIFY(compositor.ClientSelectionTypes().has_value());
}

// Six ways to end the link on two protocols give twelve rows.
void WaylandClipboardTest::withdrawalEndsTheLinkOnce_data() {
  QTest::addColumn<TSide>("side");
  QTest::addColumn<TWithdrawal>("how");
  for (const TSide side : {TSide::Ext, TSide::Wlr}) {
    const char* name = side == TSide::Ext ? "ext" : "wlr";
    QTest::addRow("%s device finished", name) << side << TWithdrawal::Finished;
    QTest::addRow("%s manager removed", name) << side << TWithdrawal::ManagerRemoved;
    QTest::addRow("%s seat removed", name) << side << TWithdrawal::SeatRemoved;
    QTest::addRow("%s connection closed", name) << side << TWithdrawal::ConnectionClosed;
    QTest::addRow("%s protocol error", name) << side << TWithdrawal::ProtocolError;
    QTest::addRow("%s all at once", name) << side << TWithdrawal::Everything;
  }
}

// First shows that the link works, then ends it and checks that it stays ended: one LinkEnded, no
// text, no writes and no further notices, whatever way the end came.
void WaylandClipboardTest::withdrawalEndsTheLinkOnce() {
  QFETCH(TSide, side);
  QFETCH(TWithdrawal, how);
  TFakeCompositor compositor(GlobalsOf(side));
  const auto clipboard = ConnectTo(compositor);
  QVERIFY(clipboard);
  QSignalSpy changed(clipboard.get(), &TClipboardText::Changed);
  QSignalSpy ended(clipboard.get(), &TWaylandClipboard::LinkEnded);
  compositor.Offer({{"text/plain;charset=utf-8", "Sword"}});
  // Without a working read first, the empty reads below would prove nothing.
  QTRY_COMPARE(changed.count(), 1);
  QCOMPARE(clipboard->ReadText(), std::optional<std::string>("Sword"));

  Withdraw(compositor, how);

  // The row with several withdrawals in one message is the hard one: each of them alone would end
  // the link, yet only one signal may come.
  QTRY_COMPARE(ended.count(), 1);
  // LinkEnded carries a text that must not be empty.
  QVERIFY(!ended[0][0].toString().isEmpty());
  QVERIFY(!clipboard->LinkAlive());
  // "Sword" was readable a moment ago and must not be served from memory once the link is gone.
  QVERIFY(!clipboard->ReadText());
  // Writes go nowhere and fail nothing.
  clipboard->PutText("Shield");
  // A fixed wait, as there is no event to poll for when nothing should happen.
  QTest::qWait(50);
  QVERIFY(!compositor.ClientSelectionTypes());

  // Whatever the compositor does next, the link stays ended and says so no more.
  compositor.Offer({{"text/plain;charset=utf-8", "Heal"}});
  // In the row where the connection is closed already, this closes it a second time.
  compositor.CloseClients();
  QTest::qWait(100);
  QCOMPARE(ended.count(), 1);
  // Still the one from "Sword": neither the end of the link nor the later offer counts as a
  // change.
  QCOMPARE(changed.count(), 1);
  QVERIFY(!clipboard->ReadText());
}

// Needs only a QCoreApplication, as the clipboard talks to the compositor over its own connection.
QTEST_GUILESS_MAIN(WaylandClipboardTest)
#include "wayland_clipboard_test.moc"
