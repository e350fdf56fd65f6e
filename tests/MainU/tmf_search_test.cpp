// The search view: the search action's row rules, exact matches and their copies, the box's
// keys, its lower case and its bold state.
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "support/window_test.h"

// Starts a window over a seven-entry glossary for each test, feeds its search box by key events,
// input method events, paste or direct calls, and checks what the window then holds. A search is
// followed through four places: the list of found entries, the grid's rows and current row, the
// copies recorded by the scripted clipboard board, and the bold font that marks a box whose text
// has been searched. The tests build on one another's rules: setting text does not search, a
// search makes the box bold, and a later change of the text makes it normal again. The metatype
// declared here lets test columns hold lists of byte strings.
Q_DECLARE_METATYPE(std::vector<std::string>)

class TmfSearchTest : public TWindowTest {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void searchResults_data();
  void searchResults();
  void noResultRowCopiesNothing();
  void emptyQueryMovesTheRowIntoAShorterList();
  void enterAndEscape();
  void modifiedEnterAndEscapeDoNothing_data();
  void modifiedEnterAndEscapeDoNothing();
  void typedCharacters_data();
  void typedCharacters();
  void composedCharactersAreTyped();
  void controlKeysInsertNothing();
  void textSetOrPastedKeepsAccentsInLowerCase_data();
  void textSetOrPastedKeepsAccentsInLowerCase();
  void changeTurnsBoldOff();
  void noLengthLimit();
  void gridHasNoTypeAhead_data();
  void gridHasNoTypeAhead();
  void currentRowFullyVisible_data();
  void currentRowFullyVisible();

 private:
  // Sends one key press per UTF-16 unit with an unknown key code, so the box can go only by the
  // text the event carries, whatever the keyboard layout.
  void Type(const QString& text) {
    for (const QChar c : text)
      QTest::sendKeyEvent(QTest::Click, Window->ForSearch, Qt::Key_unknown, QString(c),
                          Qt::NoModifier);
  }
};

void TmfSearchTest::init() {
  StartGlossaryWindow();
  // Drops anything start-up put on the board, so each test compares only the copies it caused
  // itself.
  Services->Board.Puts.clear();
}

void TmfSearchTest::cleanup() { EndWindow(); }

void TmfSearchTest::searchResults_data() {
  QTest::addColumn<QString>("query");
  QTest::addColumn<bool>("copy");  // the copy option
  QTest::addColumn<int>("found");
  QTest::addColumn<int>("gridRows");
  QTest::addColumn<QString>("firstOrig");
  QTest::addColumn<int>("current");
  QTest::addColumn<std::vector<std::string>>("copied");
  // Translations of Sword, Sword and sword. "Fire sword" is the fourth entry found but only
  // contains the query, so it has no place here. The upper-case query shows that case does not
  // count.
  const std::vector<std::string> exactTranslations = {Cp1250Of("Meč"), Cp1250Of("Kouzelný meč"),
                                                      Cp1250Of("meč malý")};
  const std::vector<std::string> none;
  // The exact matches, in master order; the last one ends current.
  QTest::newRow("exact matches, copy option on")
      << "SWORD" << true << 4 << 4 << "Fire sword" << 3 << exactTranslations;
  QTest::newRow("exact matches, copy option off")
      << "SWORD" << false << 4 << 4 << "Fire sword" << 3 << none;
  // Fire sword and Fireball both contain "fire" but neither equals it, so the first row becomes
  // current and nothing is copied, even with the option on.
  QTest::newRow("found without an exact match")
      << "fire" << true << 2 << 2 << "Fire sword" << 0 << none;
  // One empty row, current.
  QTest::newRow("nothing found") << "xyz" << true << 0 << 1 << "" << 0 << none;
}

void TmfSearchTest::searchResults() {
  QFETCH(QString, query);
  QFETCH(bool, copy);
  QFETCH(int, found);
  QFETCH(int, gridRows);
  QFETCH(QString, firstOrig);
  QFETCH(int, current);
  QFETCH(std::vector<std::string>, copied);
  // The option must be set before the query runs, because the copying is part of the search
  // itself.
  Window->ClipConn2->setChecked(copy);
  Query(query.toUtf8().constData());

  QCOMPARE(Window->Found().size(), size_t(found));
  // The two counts part only when nothing is found: zero entries, yet one grid row, which is
  // empty.
  QCOMPARE(Window->TheList->model()->rowCount(), gridRows);
  QCOMPARE(Window->TheList->model()->index(0, 0).data().toString(), firstOrig);
  QCOMPARE(Window->CurrentRow(), current);
  // Current and selected are separate states in a Qt selection model, so the row's selection is
  // checked as well as its number.
  QVERIFY(Window->TheList->selectionModel()->isRowSelected(current, {}));
  // The whole list is compared, so the number and order of the copies count, not just the text
  // left on the clipboard at the end.
  QCOMPARE(Services->Board.Puts, copied);
  // Bold means "searched", not "found": the row with no result expects it too.
  QVERIFY(Window->ForSearch->font().bold());
}

void TmfSearchTest::noResultRowCopiesNothing() {
  Query("xyz");
  for (int column = 0; column < 3; ++column)
    QVERIFY(Window->TheList->model()->index(0, column).data().toString().isEmpty());
  // Copying from the empty row still reaches the board, as one empty string. That it is the only
  // entry also shows that the search itself copied nothing.
  Window->CopyTranslation();
  QCOMPARE(Services->Board.Puts, std::vector<std::string>{""});
}

void TmfSearchTest::emptyQueryMovesTheRowIntoAShorterList() {
  // Rows: Fire sword, Fireball, Heal, Shield, Sword, Sword, sword; the last one current.
  Query("");
  Window->TheList->setCurrentIndex(Window->TheList->model()->index(6, 0));
  // Without "Předměty" three entries remain; the empty query that applying the panel runs
  // keeps the row as far down as the list now goes.
  Window->Settings->click();
  // Item 0 is "Předměty", which holds four of the seven entries. Unchecking it changes nothing in
  // the grid until the panel is applied.
  Window->SearchWhere1->item(0)->setCheckState(Qt::Unchecked);
  Window->SetOK->click();
  QCOMPARE(Window->Found().size(), size_t{3});
  // Row 6 no longer exists among three rows, so the current row becomes the last one, 3 - 1 = 2.
  QCOMPARE(Window->CurrentRow(), 2);
}

void TmfSearchTest::enterAndEscape() {
  // Setting the text does not search; the Return key below does.
  Window->SetQueryText("heal");
  QTest::keyClick(Window->ForSearch, Qt::Key_Return);
  QCOMPARE(Window->ForSearch->text(), QStringLiteral("heal"));
  QCOMPARE(Window->Found().size(), size_t{1});
  QVERIFY(Window->ForSearch->font().bold());

  Query("sword");
  // Four entries are found and the last exact match is the fourth, hence row 3.
  QCOMPARE(Window->CurrentRow(), 3);
  QTest::keyClick(Window->ForSearch, Qt::Key_Escape);
  // Every entry listed; the current row stays; the box is empty and normal.
  QVERIFY(Window->ForSearch->text().isEmpty());
  // Escape lists all entries at once, with no further key. Row 3 also exists among the seven, so
  // it can stay current.
  QCOMPARE(Window->Found().size(), size_t{7});
  QCOMPARE(Window->CurrentRow(), 3);
  QVERIFY(!Window->ForSearch->font().bold());

  // Enter on the empty box: every entry, the font stays normal.
  QTest::keyClick(Window->ForSearch, Qt::Key_Enter);
  QCOMPARE(Window->Found().size(), size_t{7});
  QVERIFY(!Window->ForSearch->font().bold());
}

void TmfSearchTest::modifiedEnterAndEscapeDoNothing_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier);
  // Enter on the numeric keypad carries the keypad modifier, so this row has it beside Ctrl, as a
  // real key press would.
  QTest::newRow("Ctrl+Enter") << int(Qt::Key_Enter) << (Qt::ControlModifier | Qt::KeypadModifier);
  QTest::newRow("Alt+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::AltModifier);
  QTest::newRow("Alt+Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::AltModifier);
  QTest::newRow("Ctrl+Escape") << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::ControlModifier);
}

void TmfSearchTest::modifiedEnterAndEscapeDoNothing() {
  QFETCH(int, key);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  // "heal" matches one entry of seven, so a search would show in the count and an Escape that
  // worked would show in the text.
  Window->SetQueryText("heal");
  QTest::keyClick(Window->ForSearch, Qt::Key(key), modifiers);
  // Neither searched nor emptied: every entry still listed, the box as it was and not bold.
  QCOMPARE(Window->ForSearch->text(), QStringLiteral("heal"));
  QCOMPARE(Window->Found().size(), size_t{7});
  QVERIFY(!Window->ForSearch->font().bold());
}

// Typed letters lose both their accent and their case, so "Č" gives "c". Characters without a
// plain base letter stay as they are, and one that code page 1250 lacks becomes a question mark.
void TmfSearchTest::typedCharacters_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("box");
  QTest::newRow("capital C caron") << QStringLiteral("Č") << QStringLiteral("c");
  QTest::newRow("capital S cedilla") << QStringLiteral("Ş") << QStringLiteral("s");
  QTest::newRow("small r caron") << QStringLiteral("ř") << QStringLiteral("r");
  QTest::newRow("u ring") << QStringLiteral("ů") << QStringLiteral("u");
  QTest::newRow("sharp s kept") << QStringLiteral("ß") << QStringLiteral("ß");
  QTest::newRow("multiplication sign kept") << QStringLiteral("×") << QStringLiteral("×");
  QTest::newRow("capital letters lowered") << QStringLiteral("AbC") << QStringLiteral("abc");
  QTest::newRow("outside the code page") << QStringLiteral("Ж") << QStringLiteral("?");
}

void TmfSearchTest::typedCharacters() {
  QFETCH(QString, typed);
  QFETCH(QString, box);
  Type(typed);
  QCOMPARE(Window->ForSearch->text(), box);
}

void TmfSearchTest::composedCharactersAreTyped() {
  // A dead key and a letter reach the box from the input method, not as one key press.
  QInputMethodEvent composed;
  // Three characters arrive in one event and each gets the treatment of a typed one: "Č" gives
  // "c", "ô" gives "o", and "×" stays.
  composed.setCommitString(QStringLiteral("Čô×"));
  QCoreApplication::sendEvent(Window->ForSearch, &composed);
  QCOMPARE(Window->ForSearch->text(), QStringLiteral("co×"));
}

// Both key presses go to the same empty box before the single check, so a letter let through by
// either would be seen.
void TmfSearchTest::controlKeysInsertNothing() {
  // As for any other letter, the box takes no accented letter typed with Ctrl held down.
  for (const auto mods : {Qt::KeyboardModifiers(Qt::ControlModifier),
                          Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier)})
    QTest::sendKeyEvent(QTest::Click, Window->ForSearch, Qt::Key_unknown, QStringLiteral("Č"),
                        mods);
  QCOMPARE(Window->ForSearch->text(), QString());
}

void TmfSearchTest::textSetOrPastedKeepsAccentsInLowerCase_data() {
  QTest::addColumn<bool>("paste");
  QTest::newRow("set by the program") << false;
  QTest::newRow("pasted") << true;
}

// Unlike typing, which would give "cas reka", these two ways only lower the case and keep the
// accents.
void TmfSearchTest::textSetOrPastedKeepsAccentsInLowerCase() {
  QFETCH(bool, paste);
  if (paste) {
    // This is the application's real clipboard, which the box's own paste reads, not the scripted
    // board the copies are recorded on.
    QGuiApplication::clipboard()->setText(QStringLiteral("Čas ŘEKA"));
    Window->ForSearch->paste();
  } else {
    Window->ForSearch->setText(QStringLiteral("Čas ŘEKA"));
  }
  QCOMPARE(Window->ForSearch->text(), QStringLiteral("čas řeka"));
  // The query is handed over as code page 1250 bytes, so the accents must survive that conversion
  // as well.
  QCOMPARE(Window->QueryText(), Cp1250Of("čas řeka"));
}

void TmfSearchTest::changeTurnsBoldOff() {
  Query("heal");
  QVERIFY(Window->ForSearch->font().bold());
  // The same text again is no change.
  Window->SetQueryText("heal");
  QVERIFY(Window->ForSearch->font().bold());
  // The added letter leaves a text no entry contains, which the search below relies on for its
  // empty result.
  Type("s");
  QVERIFY(!Window->ForSearch->font().bold());
  // The grid still shows the previous result until the next search.
  QCOMPARE(Window->Found().size(), size_t{1});
  QTest::keyClick(Window->ForSearch, Qt::Key_Return);
  QVERIFY(Window->ForSearch->font().bold());
  // The result is empty and the box is bold all the same; deleting a character then counts as a
  // change just as typing one does.
  QVERIFY(Window->Found().empty());
  QTest::keyClick(Window->ForSearch, Qt::Key_Backspace);
  QVERIFY(!Window->ForSearch->font().bold());
}

void TmfSearchTest::noLengthLimit() {
  // A QLineEdit stops at 32767 characters by default, so 40000 would come back cut if that limit
  // were in force.
  const std::string longText(40000, 'a');
  Window->SetQueryText(longText);
  QCOMPARE(Window->QueryText(), longText);
  Window->Search->click();
  QVERIFY(Window->Found().empty());
}

// The letters are ones a Qt item view would normally jump to: "s" to Shield and "H" to Heal. Home
// and End carry no text and are caught as navigation keys.
void TmfSearchTest::gridHasNoTypeAhead_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("text");
  QTest::newRow("s") << int(Qt::Key_S) << QStringLiteral("s");
  QTest::newRow("H") << int(Qt::Key_H) << QStringLiteral("H");
  QTest::newRow("space") << int(Qt::Key_Space) << QStringLiteral(" ");
  QTest::newRow("Home") << int(Qt::Key_Home) << QString();
  QTest::newRow("End") << int(Qt::Key_End) << QString();
}

void TmfSearchTest::gridHasNoTypeAhead() {
  QFETCH(int, key);
  QFETCH(QString, text);
  // Rows: Fire sword, Fireball, Heal, Shield, Sword, Sword, sword.
  Query("");
  // Fireball starts with neither tested letter and is neither first nor last, so a jump cannot end
  // on the row it started from.
  Window->TheList->setCurrentIndex(Window->TheList->model()->index(1, 0));
  Window->TheList->setFocus();
  QTest::sendKeyEvent(QTest::Click, Window->TheList, Qt::Key(key), text, Qt::NoModifier);
  QCOMPARE(Window->CurrentRow(), 1);
  // So the copy key copies the row the user chose.
  QTest::keyClick(Window->TheList, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(Services->Board.Puts, std::vector<std::string>{Cp1250Of("Ohnivá koule")});
}

void TmfSearchTest::currentRowFullyVisible_data() {
  QTest::addColumn<bool>("atStartUp");
  QTest::newRow("search") << false;
  QTest::newRow("stored query at start-up") << true;
}

// A row scrolled to the bottom can be covered when the horizontal scroll bar appears afterwards
// and takes height from the viewport. The test builds that case, once by a search and once by the
// query stored in the ini file.
void TmfSearchTest::currentRowFullyVisible() {
  QFETCH(bool, atStartUp);
  // 41 found, the exact match last: the search brings both scroll bars.
  std::string items;
  // Numbers 10 to 49 give 40 entries that contain "potion" without equalling it, and they come
  // before the exact one, which is therefore row 40.
  for (int i = 10; i < 50; ++i) items += "a potion " + std::to_string(i) + "\tlektvar\r\n";
  items += "potion\tLektvar\r\n";
  // Locals are destroyed in reverse order, so the window goes before the services and the folder
  // it was started with.
  TProgramFolder folder;
  folder.Write("Texts/Files.list", "Předměty\tPředměty\titems.txt\r\n");
  folder.WriteBytes("Texts/items.txt", items);
  // Before it the grid shows no result and no scroll bar.
  folder.Write("trelvana.ini", atStartUp ? "[Restore]\r\nSearchedWord=potion\r\n"
                                         : "[Restore]\r\nSearchedWord=xyz\r\n");
  TScriptedServices services;
  auto window = StartWindow(folder, services);
  QVERIFY(window->isEnabled());
  if (!atStartUp) {
    // Confirms the starting state: if a bar were already shown, the search would not be what
    // brings it.
    QVERIFY(!window->TheList->verticalScrollBar()->isVisible());
    window->SetQueryText("potion");
    window->Search->click();
  }
  QCOMPARE(window->CurrentRow(), 40);
  QTableView* grid = window->TheList;
  QTRY_VERIFY(grid->horizontalScrollBar()->isVisible());
  // Lets the layout and scrolling events still queued run before the row's position is read.
  QTest::qWait(50);
  const QRect row = grid->visualRect(grid->model()->index(40, 0));
  // The whole cell must lie inside the viewport; a row cut at the lower edge fails, and the
  // message then gives the measurements.
  QVERIFY2(grid->viewport()->rect().contains(row),
           qPrintable(QStringLiteral("row %1,%2 %3x%4 in a viewport %5 high")
                          .arg(row.x())
                          .arg(row.y())
                          .arg(row.width())
                          .arg(row.height())
                          .arg(grid->viewport()->height())));
}

QTEST_MAIN(TmfSearchTest)
#include "tmf_search_test.moc"
