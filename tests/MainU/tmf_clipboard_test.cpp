// The clipboard link: the grid's copy and paste keys, searches on clipboard changes, the
// program's own writes, secret and non-text contents, a clipboard that fails, and the chain.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "support/window_test.h"

namespace {

// Drives the real window against a scripted clipboard, Services->Board, and a recording viewer,
// Next, that sits behind the window in the viewer chain. A test sets the options, usually runs a
// search to get a known box and grid, then presses a key or lets another program copy. After that
// it compares four traces: the writes in Puts, the search box, the found rows and the notices
// counted in Next->Draws. Qt's own clipboard is separate from Board and serves as a sentinel that
// must keep its text. Table-driven tests read their rows from the matching _data slot.
enum class TKeyAction { Copy, Paste, None };

}  // namespace

// The macro specialises a Qt template, so it stands outside the unnamed namespace, where
// TKeyAction can still be named. It registers the types for use in test data columns.
Q_DECLARE_METATYPE(TKeyAction)
Q_DECLARE_METATYPE(std::optional<std::string>)
Q_DECLARE_METATYPE(std::string)

class TmfClipboardTest : public TWindowTest {
  Q_OBJECT

 private slots:
  // QTest runs init and cleanup around every data row, not once per function, so options, counters
  // and failure switches set by one row do not reach the next.
  void init();
  void cleanup();
  void gridKeys_data();
  void gridKeys();
  void viewNeverCopiesByItself();
  void otherProgramsCopy_data();
  void otherProgramsCopy();
  void ownWritesStartNoSearch();
  void lineEndsAtTheEnd_data();
  void lineEndsAtTheEnd();
  void longTextWithLongLineEnds();
  void failingRead();
  void failingWriteOnCopyKey();
  void failingWriteEndsTheSearch();
  void chainChanges();
  void leavingTheChain();
  void searchBoxCopiesAreOurs_data();
  void searchBoxCopiesAreOurs();
  void checkListCopiesNothing();

 private:
  // The window keeps its address in NextViewer without owning it, so this object has to outlive
  // the window.
  std::unique_ptr<TRecordingViewer> Next;  // the viewer that was first before the window
};

void TmfClipboardTest::init() {
  Next = std::make_unique<TRecordingViewer>();
  // The null result shows that the chain was empty. This has to run before the window joins,
  // otherwise the window would not find Next as its follower.
  StartGlossaryWindow(
      [this] { QVERIFY(Services->Chain.SetClipboardViewer(Next.get()) == nullptr); });
  QCOMPARE(Window->NextViewer, static_cast<TClipboardViewer*>(Next.get()));
  // Notices from the start-up are dropped, so the tests can compare Draws with exact counts.
  Next->Draws = 0;
}

void TmfClipboardTest::cleanup() {
  // The window goes first: while it exists it still points at Next.
  EndWindow();
  Next.reset();
}

void TmfClipboardTest::gridKeys_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<TKeyAction>("action");
  // The modifiers column is declared as int and QTest checks the type of each streamed value,
  // hence plain ints here and the int(...) casts around the keys.
  const int ctrl = Qt::ControlModifier;
  const int shift = Qt::ShiftModifier;
  QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl << TKeyAction::Copy;
  // A cut key in the grid only copies: the Copy branch expects all four found rows to be still
  // there. The same goes for Shift+Delete.
  QTest::newRow("Ctrl+X") << int(Qt::Key_X) << ctrl << TKeyAction::Copy;
  QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << ctrl << TKeyAction::Copy;
  QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << shift << TKeyAction::Copy;
  QTest::newRow("Ctrl+Shift+C") << int(Qt::Key_C) << (ctrl | shift) << TKeyAction::Copy;
  QTest::newRow("Ctrl+Shift+Insert") << int(Qt::Key_Insert) << (ctrl | shift) << TKeyAction::Copy;
  QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << shift << TKeyAction::Paste;
  QTest::newRow("Ctrl+V") << int(Qt::Key_V) << ctrl << TKeyAction::Paste;
  QTest::newRow("Ctrl+Shift+V") << int(Qt::Key_V) << (ctrl | shift) << TKeyAction::Paste;
  // The same keys without their modifier, and Shift+C, must neither write to the clipboard nor
  // change the search.
  QTest::newRow("C") << int(Qt::Key_C) << 0 << TKeyAction::None;
  QTest::newRow("X") << int(Qt::Key_X) << 0 << TKeyAction::None;
  QTest::newRow("V") << int(Qt::Key_V) << 0 << TKeyAction::None;
  QTest::newRow("Insert") << int(Qt::Key_Insert) << 0 << TKeyAction::None;
  QTest::newRow("Delete") << int(Qt::Key_Delete) << 0 << TKeyAction::None;
  QTest::newRow("Shift+C") << int(Qt::Key_C) << shift << TKeyAction::None;
}

void TmfClipboardTest::gridKeys() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(TKeyAction, action);
  // The keys act whatever the clipboard options say.
  Window->ClipConn1->setChecked(false);
  // With this off Query does not copy its answer, so a single entry in Puts on a Copy row comes
  // from the key, and a Paste row can expect Puts to stay empty although "shield" has an exact
  // match.
  Window->ClipConn2->setChecked(false);
  Query("sword");
  // Four rows are found and the last one, index 3, is current. Its translation "meč malý" is what
  // a copy key must write.
  QCOMPARE(Window->CurrentRow(), 3);
  // The capitals make the Paste rows show that pasted text is lowered: "SHIELD" has to arrive in
  // the box as "shield".
  Services->Board.Contents = "SHIELD";
  QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));

  QTest::keyClick(Window->TheList, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

  switch (action) {
    case TKeyAction::Copy:
      QCOMPARE(Services->Board.Puts, std::vector<std::string>{Cp1250Of("meč malý")});
      QCOMPARE(Window->ForSearch->text(), QStringLiteral("sword"));
      QCOMPARE(Window->Found().size(), size_t{4});
      break;
    case TKeyAction::Paste:
      QVERIFY(Services->Board.Puts.empty());
      QCOMPARE(Window->ForSearch->text(), QStringLiteral("shield"));
      QCOMPARE(Window->Found().size(), size_t{1});
      break;
    case TKeyAction::None:
      QVERIFY(Services->Board.Puts.empty());
      QCOMPARE(Window->ForSearch->text(), QStringLiteral("sword"));
      break;
  }
  // The view never copies the current cell by itself.
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
  QVERIFY(Services->Errors.empty());
}

void TmfClipboardTest::viewNeverCopiesByItself() {
  // Every copy key of the platform (X11 adds F16), not only those of the grid's own table.
  Query("sword");
  // Qt's item views have a built-in copy that puts the current cell on Qt's clipboard. The
  // bindings differ by platform, so they are asked for here, and the sentinel is set again before
  // each key.
  for (const QKeySequence& copyKey : QKeySequence::keyBindings(QKeySequence::Copy)) {
    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    const QKeyCombination combination = copyKey[0];
    QTest::keyClick(Window->TheList, combination.key(), combination.keyboardModifiers());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
  }
}

void TmfClipboardTest::otherProgramsCopy_data() {
  QTest::addColumn<bool>("searchClipboard");
  QTest::addColumn<std::optional<std::string>>("contents");
  QTest::addColumn<bool>("secret");
  QTest::addColumn<QString>("box");
  QTest::addColumn<int>("rows");  // found entries

  QTest::newRow("text") << true << std::optional<std::string>("Fire SWORD") << false
                        << QStringLiteral("fire sword") << 1;
  QTest::newRow("empty text") << true << std::optional<std::string>("") << false << QString() << 7;
  // An optional without a value means that the clipboard holds no text at all. Unlike the empty
  // string above, which is searched and finds all 7 entries, it must leave the earlier "heal"
  // search alone.
  QTest::newRow("no text") << true << std::optional<std::string>() << false
                           << QStringLiteral("heal") << 1;
  // Expects the same as no text: box and row count stay those of "heal", and no error is shown.
  QTest::newRow("secret") << true << std::optional<std::string>("hunter2") << true
                          << QStringLiteral("heal") << 1;
  QTest::newRow("option off") << false << std::optional<std::string>("shield") << false
                              << QStringLiteral("heal") << 1;
}

void TmfClipboardTest::otherProgramsCopy() {
  QFETCH(bool, searchClipboard);
  QFETCH(std::optional<std::string>, contents);
  QFETCH(bool, secret);
  QFETCH(QString, box);
  QFETCH(int, rows);
  Window->ClipConn1->setChecked(searchClipboard);
  // A write by the program sends a notice down the chain too. With answers being copied,
  // Query("heal") would already have raised Draws and the count of 1 below would not hold.
  Window->ClipConn2->setChecked(false);
  Query("heal");

  Services->Board.OtherProgramCopies(contents, secret);

  QCOMPARE(Window->ForSearch->text(), box);
  QCOMPARE(Window->Found().size(), size_t(rows));
  // Every notice goes on down the chain.
  QCOMPARE(Next->Draws, 1);
  QVERIFY(Services->Errors.empty());
}

void TmfClipboardTest::ownWritesStartNoSearch() {
  // "Štít" is itself searchable: were our own copy searched, the box would change.
  Query("shield");
  QCOMPARE(Services->Board.Puts, std::vector<std::string>{Cp1250Of("Štít")});
  QCOMPARE(Window->ForSearch->text(), QStringLiteral("shield"));
  QCOMPARE(Window->Found().size(), size_t{1});
  // The window's own write is not searched, but its notice is still passed on.
  QCOMPARE(Next->Draws, 1);

  // The same text copied by another program is searched as usual.
  Services->Board.OtherProgramCopies(Cp1250Of("Štít"));
  // These are the same bytes as the window's own write above, so comparing texts could not tell
  // the two apart. The lowering also has to work beyond ASCII: "Štít" becomes "štít".
  QCOMPARE(Window->ForSearch->text(), QStringLiteral("štít"));
  QVERIFY(Window->ForSearch->font().bold());
  QCOMPARE(Next->Draws, 2);
}

void TmfClipboardTest::lineEndsAtTheEnd_data() {
  QTest::addColumn<bool>("pasteKey");  // Ctrl+V in the grid instead of a clipboard change
  QTest::addColumn<std::string>("text");
  QTest::addColumn<QString>("box");
  QTest::addColumn<int>("rows");
  QTest::addColumn<std::string>("clipboard");  // what the clipboard holds afterwards

  const std::string answer = Cp1250Of("meč malý");  // the last exact match of "sword"
  // The line end is cut and "sword" finds 4 rows. Copying answers is left on, so the exact match
  // then replaces "Sword\n" on the clipboard with the answer.
  QTest::newRow("LF") << false << std::string("Sword\n") << QStringLiteral("sword") << 4 << answer;
  QTest::newRow("CR LF") << false << std::string("Sword\r\n") << QStringLiteral("sword") << 4
                         << answer;
  QTest::newRow("CR") << false << std::string("Sword\r") << QStringLiteral("sword") << 4 << answer;
  QTest::newRow("two LF") << false << std::string("Sword\n\n") << QStringLiteral("sword") << 4
                          << answer;
  QTest::newRow("paste key, CR LF")
      << true << std::string("Sword\r\n") << QStringLiteral("sword") << 4 << answer;
  // Only line ends: as an empty text, every entry.
  QTest::newRow("only LF") << false << std::string("\n") << QString() << 7 << std::string("\n");
  // A blank stays: contains mode finds nothing that ends in a blank.
  QTest::newRow("blank, LF") << false << std::string("Sword \n") << QStringLiteral("sword ") << 0
                             << std::string("Sword \n");
  // Line ends inside stay: several cells find nothing.
  QTest::newRow("two cells") << false << std::string("Sword\nShield")
                             << QStringLiteral("sword\nshield") << 0
                             << std::string("Sword\nShield");
  // Only the final line end goes and the tab stays, so the query is "sword\tmeč" and finds
  // nothing. Without a match nothing is written, and the clipboard keeps its text, line end
  // included.
  QTest::newRow("a row of cells") << false << Cp1250Of("Sword\tMeč\n")
                                  << QStringLiteral("sword\tmeč") << 0 << Cp1250Of("Sword\tMeč\n");
}

void TmfClipboardTest::lineEndsAtTheEnd() {
  QFETCH(bool, pasteKey);
  QFETCH(std::string, text);
  QFETCH(QString, box);
  QFETCH(int, rows);
  QFETCH(std::string, clipboard);
  Query("heal");
  Services->Board.Puts.clear();

  if (pasteKey) {
    // Searching on clipboard changes is switched off, so the result can only come from the paste
    // key.
    Window->ClipConn1->setChecked(false);
    Services->Board.Contents = text;
    QTest::keyClick(Window->TheList, Qt::Key_V, Qt::ControlModifier);
  } else {
    Services->Board.OtherProgramCopies(text);
  }

  QCOMPARE(Window->ForSearch->text(), box);
  QCOMPARE(Window->Found().size(), size_t(rows));
  QCOMPARE(Services->Board.Contents, std::optional<std::string>(clipboard));
  QVERIFY(Services->Errors.empty());
  // Typed text keeps what it is given.
  if (rows == 4) {
    // The same kind of text that found 4 rows from the clipboard finds none when put in the box:
    // cutting line ends belongs to the clipboard path, not to the search.
    Window->SetQueryText("sword\r\n");
    Window->Search->click();
    QCOMPARE(Window->Found().size(), size_t{0});
  }
}

void TmfClipboardTest::longTextWithLongLineEnds() {
  Window->ClipConn2->setChecked(false);
  const std::string term(10'000'000, 'a');
  // Of 11,000,000 characters exactly the last 1,000,000 must go. No length limit may shorten the
  // term, and every trailing line end is removed, not just one or two.
  Services->Board.OtherProgramCopies(term + std::string(1'000'000, '\n'));
  QCOMPARE(Window->QueryText().size(), term.size());
  QCOMPARE(Window->Found().size(), size_t{0});
}

void TmfClipboardTest::failingRead() {
  Query("heal");
  // Query has just copied its answer, and that write sent a notice of its own.
  Next->Draws = 0;
  Services->Board.FailRead = true;
  int drawsWhenShown = -1;
  // Takes the count at the moment the error appears, which a check after the call could not tell.
  // The starting value -1 would show that no error came.
  Services->OnError = [&] { drawsWhenShown = Next->Draws; };

  Services->Board.OtherProgramCopies(std::string("shield"));

  QCOMPARE(Services->Errors, std::vector<QString>{QStringLiteral("Cannot open clipboard.")});
  // Shown after the notice was passed on; box and grid as they were.
  QCOMPARE(drawsWhenShown, 1);
  QCOMPARE(Window->ForSearch->text(), QStringLiteral("heal"));
  QCOMPARE(Window->Found().size(), size_t{1});

  // FailRead is still set, so the paste key meets the same failure: a second message, and the box
  // is left alone.
  QTest::keyClick(Window->TheList, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(Services->Errors.size(), size_t{2});
  QCOMPARE(Window->ForSearch->text(), QStringLiteral("heal"));
}

void TmfClipboardTest::failingWriteOnCopyKey() {
  Window->ClipConn2->setChecked(false);
  Query("heal");
  Services->Board.Contents = "before";
  // Set only after Query, with answer copying off, so the one error comes from the copy key.
  Services->Board.FailWrite = true;
  QTest::keyClick(Window->TheList, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(Services->Errors, std::vector<QString>{QStringLiteral("Cannot open clipboard.")});
  QCOMPARE(Services->Board.Contents, std::optional<std::string>("before"));
}

void TmfClipboardTest::failingWriteEndsTheSearch() {
  Services->Board.FailWrite = true;
  Window->SetQueryText("sword");
  QTest::keyClick(Window->ForSearch, Qt::Key_Return);
  // The first exact match's copy failed: later ones are not selected, no bold.
  QCOMPARE(Services->Errors, std::vector<QString>{QStringLiteral("Cannot open clipboard.")});
  // Row 1 is the first exact match. A search that is not interrupted ends on row 3, as gridKeys
  // shows. All four rows are found even so, since the failure stops the selecting and not the
  // finding.
  QCOMPARE(Window->CurrentRow(), 1);
  QCOMPARE(Window->Found().size(), size_t{4});
  QVERIFY(!Window->ForSearch->font().bold());
}

void TmfClipboardTest::chainChanges() {
  // Chain: window -> Next -> last.
  TRecordingViewer last;
  Next->Next = &last;
  // Keeps the later search for "heal" from writing its answer, whose notice would raise last.Draws
  // above 1.
  Window->ClipConn2->setChecked(false);

  // A viewer further down leaves: the message travels on, NextViewer stays.
  Window->WMChangeCBChain(&last, nullptr);
  QCOMPARE(Window->NextViewer, static_cast<TClipboardViewer*>(Next.get()));
  QCOMPARE(Next->Changes.size(), size_t{1});
  // Next held the leaving viewer as its follower, so it took over the null successor from the
  // message.
  QVERIFY(Next->Next == nullptr);

  // The next viewer leaves: the window now passes notices to the one after it.
  Next->Next = &last;
  Window->WMChangeCBChain(Next.get(), &last);
  QCOMPARE(Window->NextViewer, static_cast<TClipboardViewer*>(&last));
  // Still 1: the window handled this change itself by relinking and did not forward it to the
  // viewer that left.
  QCOMPARE(Next->Changes.size(), size_t{1});
  Services->Board.OtherProgramCopies(std::string("heal"));
  QCOMPARE(last.Draws, 1);
  QCOMPARE(Next->Draws, 0);
  // The local viewer ends with this function while the window lives on until cleanup, so the
  // window must not keep pointing at it.
  Window->NextViewer = Next.get();
}

void TmfClipboardTest::leavingTheChain() {
  // Destroying the window has to unlink it, or the next notice would be sent to an object that no
  // longer exists.
  Window.reset();
  // The chain is closed behind the window: notices reach the viewer that followed it.
  Services->Board.OtherProgramCopies(std::string("heal"));
  QCOMPARE(Next->Draws, 1);
}

void TmfClipboardTest::searchBoxCopiesAreOurs_data() {
  QTest::addColumn<QKeySequence>("key");  // none: the context menu's item
  QTest::addColumn<bool>("cut");
  for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Copy))
    QTest::newRow(qPrintable(key.toString())) << key << false;
  for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Cut))
    QTest::newRow(qPrintable(key.toString())) << key << true;
  QTest::newRow("menu Copy") << QKeySequence() << false;
  QTest::newRow("menu Cut") << QKeySequence() << true;
}

void TmfClipboardTest::searchBoxCopiesAreOurs() {
  QFETCH(QKeySequence, key);
  QFETCH(bool, cut);
  Query("shield");
  // Query has copied the answer "Štít". It is cleared so that Puts shows only what the box writes.
  Services->Board.Puts.clear();
  QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
  // A line edit copies or cuts its selection only; with none there would be nothing to write.
  Window->ForSearch->selectAll();

  if (key.isEmpty()) {
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                                Window->ForSearch->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(Window->ForSearch, &menuEvent);
    QMenu* menu = nullptr;
    // The menu may take a moment to open, so the check is repeated, and each try fetches the
    // active popup again.
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    // Qt's own menu, with its shortcuts shown after a tab.
    const QString item = QCoreApplication::translate("QLineEdit", cut ? "Cu&t" : "&Copy");
    QAction* chosen = nullptr;
    // The part before the tab is compared: "Cu&t\tCtrl+X" gives "Cu&t".
    for (QAction* action : menu->actions())
      if (action->text().section(u'\t', 0, 0) == item) chosen = action;
    QVERIFY(chosen);
    chosen->trigger();
    // Triggering the action from code does not close the popup, which would otherwise stay open
    // and take later input.
    menu->close();
  } else {
    QTest::keyClick(Window->ForSearch, key[0].key(), key[0].keyboardModifiers());
  }

  // Our own marked write, never searched: the grid keeps its result.
  QCOMPARE(Services->Board.Puts, std::vector<std::string>{"shield"});
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
  // A cut empties the box, yet the grid keeps its one row, because changing the text alone starts
  // no search.
  QCOMPARE(Window->ForSearch->text(), cut ? QString() : QStringLiteral("shield"));
  QCOMPARE(Window->Found().size(), size_t{1});
  QVERIFY(Services->Errors.empty());
}

void TmfClipboardTest::checkListCopiesNothing() {
  Window->Settings->click();
  // Qt's built-in copy takes the current item, so without one the key would have nothing to copy
  // and the check would prove nothing.
  Window->SearchWhere1->setCurrentRow(0);
  QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
  QTest::keyClick(Window->SearchWhere1, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it.
QTEST_MAIN(TmfClipboardTest)
#include "tmf_clipboard_test.moc"
