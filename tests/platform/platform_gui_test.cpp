// The Qt pieces of the platform layer: the anchor rule, the search box's text rule, and the
// real application services (message boxes answered by a timer, an end without close events).
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

#include "platform/anchors.h"
#include "platform/enter_clicks_button.h"
#include "platform/lower_case_validator.h"
#include "platform/qt_app_services.h"
#include "platform/qt_translation.h"
#include "support/scripted_services.h"

namespace {

// Checks geometry, text and key rules on small live widgets, and message boxes from inside their
// own event loops. A message box blocks its caller, so a zero timer is queued first; it fires
// while the box runs, copies what the box displays into this struct and presses a button, and the
// test compares once the call has returned. Slots ending in `_data` fill tables whose rows the
// slot of the same name fetches one at a time. The service tests build a scripted clipboard, a
// viewer chain on it and then the services, so writes can be inspected without the system
// clipboard.
struct TShownBox {
  QString Text;
  QString Caption;
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QStringList Buttons;
};

// Reads the modal box that is about to be shown and clicks its button `answer`.
void AnswerNextBox(TShownBox& shown, const QString& answer) {
  // Must be queued before the blocking call, whose event loop then runs it. `shown` is captured by
  // reference and has to live until the timer has fired; `answer` is copied.
  QTimer::singleShot(0, [&shown, answer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    shown.Text = box->text();
    shown.Caption = box->windowTitle();
    shown.Icon = box->icon();
    // The click only asks the box's loop to end. The box itself lives until this lambda returns,
    // so the buttons after the clicked one are still read.
    for (QAbstractButton* button : box->buttons()) {
      shown.Buttons << button->text();
      if (button->text() == answer) button->click();
    }
  });
}

// Counts close events and accepts them, so a window that was asked to close would also disappear.
// terminateSendsNoCloseEvents checks both signs.
class TCloseSpy : public QWidget {
 public:
  int Closes = 0;

 protected:
  void closeEvent(QCloseEvent* event) override {
    ++Closes;
    event->accept();
  }
};

}  // namespace

// QtTest runs the private slots in the order declared here, and that order matters for the two
// translation tests: the English menu is checked before the Czech texts are loaded.
class PlatformGuiTest : public QObject {
  Q_OBJECT

 private slots:
  void anchoredRect_data();
  void anchoredRect();
  void keeperFollowsResizes();
  void lowerCase_data();
  void lowerCase();
  void validatorKeepsCursor();
  void messageBoxes_data();
  void messageBoxes();
  void errorBox();
  void boxCopiesAreOurs_data();
  void boxCopiesAreOurs();
  void terminateSendsNoCloseEvents();
  void missingQtTranslationKeepsEnglish();
  void qtTranslationMakesMenuCzech();
  void enterClicksButton_data();
  void enterClicksButton();
};

namespace {

// The texts of a line edit's standard context menu, without their shortcuts.
QStringList MenuTexts() {
  QLineEdit box;
  // The caller owns the menu. Declared after `box`, it is destroyed before the line edit that its
  // actions work on.
  std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
  QStringList texts;
  for (const QAction* action : menu->actions())
    if (!action->isSeparator()) texts << action->text().section(u'\t', 0, 0);
  return texts;
}

// In the order Qt builds the menu, since the lists are compared index by index. The ampersands
// mark the access keys and belong to the text.
const QStringList kEnglishMenu = {"&Undo",  "&Redo",  "Cu&t",      "&Copy",
                                  "&Paste", "Delete", "Select All"};

}  // namespace

void PlatformGuiTest::missingQtTranslationKeepsEnglish() {
  // An existing directory with no translation in it: loading must report failure and leave the
  // menu texts alone.
  QTemporaryDir empty;
  QVERIFY(!LoadQtCzech(empty.path()));
  QCOMPARE(MenuTexts(), kEnglishMenu);
}

void PlatformGuiTest::qtTranslationMakesMenuCzech() {
  QVERIFY2(LoadQtCzech(), "qtbase_cs.qm is missing (scripts/deps.sh installs it)");
  const QStringList texts = MenuTexts();
  // Equal sizes are checked first because the loop below indexes both lists with the same `i`.
  QCOMPARE(texts.size(), kEnglishMenu.size());
  // One entry left in English is enough to fail, and the message names it.
  for (qsizetype i = 0; i < texts.size(); ++i)
    QVERIFY2(texts[i] != kEnglishMenu[i], qPrintable(texts[i]));
  // Differing from English does not yet mean Czech, so one known Czech text is looked for as well.
  QVERIFY(texts.contains(QStringLiteral("&Kopírovat")));
}

void PlatformGuiTest::enterClicksButton_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::addColumn<bool>("autoRepeat");
  QTest::addColumn<int>("clicks");
  QTest::newRow("Enter") << int(Qt::Key_Return) << 0 << false << 1;
  // The keypad key carries KeypadModifier by itself, so that modifier alone must not block the
  // click, while Alt added to it in a later row must.
  QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << 1;
  QTest::newRow("held Enter repeats no click") << int(Qt::Key_Return) << 0 << true << 0;
  QTest::newRow("Ctrl+Enter") << int(Qt::Key_Return) << int(Qt::ControlModifier) << false << 0;
  QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << 0;
  QTest::newRow("Alt+keypad Enter")
      << int(Qt::Key_Enter) << int(Qt::AltModifier | Qt::KeypadModifier) << false << 0;
  QTest::newRow("Space still clicks") << int(Qt::Key_Space) << 0 << false << 1;
}

void PlatformGuiTest::enterClicksButton() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  QFETCH(bool, autoRepeat);
  QFETCH(int, clicks);
  // A plain window, not a dialog: Qt alone would click on Space only.
  QWidget window;
  auto* button = new QPushButton(QStringLiteral("Hledej"), &window);
  EnterClicksButton(button);
  int clicked = 0;
  connect(button, &QPushButton::clicked, [&] { ++clicked; });
  window.show();
  button->setFocus();
  // The table holds key and modifiers as plain ints; here they become Qt flags again.
  const auto mods = Qt::KeyboardModifiers(modifiers);
  const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
  // Built by hand because QTest::keyClick has no way to mark a key as auto-repeated. sendEvent
  // delivers at once, so `clicked` is final without running the event loop.
  QKeyEvent press(QEvent::KeyPress, key, mods, text, autoRepeat);
  QCoreApplication::sendEvent(button, &press);
  // A button answers Space on release, so the Space row needs this event. For Enter it also shows
  // that press and release together give one click, not two.
  QKeyEvent release(QEvent::KeyRelease, key, mods, text, autoRepeat);
  QCoreApplication::sendEvent(button, &release);
  QCOMPARE(clicked, clicks);
}

void PlatformGuiTest::anchoredRect_data() {
  QTest::addColumn<QRect>("design");
  QTest::addColumn<QSize>("parentDesign");
  QTest::addColumn<uint>("anchors");
  QTest::addColumn<QSize>("parent");
  QTest::addColumn<QRect>("expected");

  const QSize client(347, 303);
  QTest::newRow("left top stays") << QRect(5, 8, 33, 13) << client << uint(akLeftTop)
                                  << QSize(600, 500) << QRect(5, 8, 33, 13);
  // Both sizes grow with the parent: 338 + (355 - 347) = 346 and 266 + (330 - 303) = 293.
  QTest::newRow("all four stretch") << QRect(5, 32, 338, 266) << client << uint(akAll)
                                    << QSize(355, 330) << QRect(5, 32, 346, 293);
  QTest::newRow("left right stretch")
      << QRect(40, 5, 172, 21) << client << uint(akLeft | akTop | akRight) << QSize(447, 303)
      << QRect(40, 5, 272, 21);
  // The parent is 100 wider, so x goes from 213 to 313. It is also 100 higher, but the top anchor
  // holds y at 5.
  QTest::newRow("right keeps its distance")
      << QRect(213, 5, 63, 21) << client << uint(akTop | akRight) << QSize(447, 403)
      << QRect(313, 5, 63, 21);
  // With neither left nor right set, x would follow the centre, but the parent's width is
  // unchanged, so only y moves: 224 + 100 = 324.
  QTest::newRow("bottom keeps its distance")
      << QRect(112, 224, 121, 25) << QSize(333, 255) << uint(akBottom) << QSize(333, 355)
      << QRect(112, 324, 121, 25);
  // The parent doubles, and so does the centre's position: across, 26 + 146.5 = 172.5 becomes 345,
  // and 345 - 146.5 = 198.5 rounds to 199. Down, 152.5 becomes 305, and 305 - 64.5 = 240.5 rounds
  // to 241. The size stays.
  QTest::newRow("neither: centre keeps its proportion")
      << QRect(26, 88, 293, 129) << client << uint(0) << QSize(694, 606)
      << QRect(199, 241, 293, 129);
  // Each axis follows its own rule. Across, the centre 167.5 scales by 400/338 to about 198.2,
  // which puts x at 32; down, the height stretches to 255 + 34 = 289.
  QTest::newRow("top bottom, centred across")
      << QRect(1, 4, 333, 255) << QSize(338, 266) << uint(akTop | akBottom) << QSize(400, 300)
      << QRect(32, 4, 333, 289);
  // The stretch would give 338 - 345 = -7 and 266 - 301 = -35. Negative sizes become 0, and the
  // position stays.
  QTest::newRow("shrunk below its size")
      << QRect(5, 32, 338, 266) << client << uint(akAll) << QSize(2, 2) << QRect(5, 32, 0, 0);
}

void PlatformGuiTest::anchoredRect() {
  QFETCH(QRect, design);
  QFETCH(QSize, parentDesign);
  QFETCH(uint, anchors);
  QFETCH(QSize, parent);
  QFETCH(QRect, expected);
  QCOMPARE(AnchoredRect(design, parentDesign, anchors, parent), expected);
}

void PlatformGuiTest::keeperFollowsResizes() {
  QWidget parent;
  parent.resize(200, 100);
  auto* child = new QWidget(&parent);
  auto* keeper = new TAnchorKeeper(&parent);
  // The parent already has its design size, so placing the child must give exactly the design
  // rectangle.
  keeper->Place(child, QRect(10, 10, 80, 20), akLeft | akTop | akRight, QSize(200, 100));
  QCOMPARE(child->geometry(), QRect(10, 10, 80, 20));
  parent.show();
  // Resized after show(), because Qt holds back the resize events of a hidden widget. The width
  // grows by 100 to 180; without a bottom anchor the height stays 20.
  parent.resize(300, 150);
  QTRY_COMPARE(child->geometry(), QRect(10, 10, 180, 20));
}

void PlatformGuiTest::lowerCase_data() {
  QTest::addColumn<QString>("input");
  QTest::addColumn<QString>("expected");
  QTest::newRow("ASCII") << QStringLiteral("ABC def") << QStringLiteral("abc def");
  QTest::newRow("Czech capitals") << QStringLiteral("ČŘŠŽŤĎŇŮÚÁÉÍÓÝĚ")
                                  << QStringLiteral("čřšžťďňůúáéíóýě");
  QTest::newRow("Polish and others") << QStringLiteral("ŁĄŚŹŻ") << QStringLiteral("łąśźż");
  // In Windows-1250 × is D7 and ÷ is F7, 20 hex apart like many letter pairs, so a rule that just
  // adds 20 hex would turn one into the other.
  QTest::newRow("no capital of its own") << QStringLiteral("ß×÷") << QStringLiteral("ß×÷");
  QTest::newRow("outside the code page") << QStringLiteral("Жук") << QStringLiteral("???");
  // The emoji is two UTF-16 units but gives a single question mark, so the text gets shorter.
  QTest::newRow("beyond the BMP") << QStringLiteral("a😀b") << QStringLiteral("a?b");
}

void PlatformGuiTest::lowerCase() {
  QFETCH(QString, input);
  QFETCH(QString, expected);
  QCOMPARE(LowerCaseCp1250(input), expected);
  QLineEdit box;
  // Installed before setText, so that the text passes through the validator, which may rewrite it.
  box.setValidator(new TLowerCaseValidator(&box));
  box.setText(input);
  QCOMPARE(box.text(), expected);
}

void PlatformGuiTest::validatorKeepsCursor() {
  TLowerCaseValidator validator;
  QString text = QStringLiteral("😀Ab");
  // The position counts UTF-16 units, two for the emoji and one for the letter. The emoji shrinks
  // to one unit, so the cursor must move from 3 to 2 to stay behind the same letter.
  int pos = 3;  // after "😀A"
  QCOMPARE(validator.validate(text, pos), QValidator::Acceptable);
  QCOMPARE(text, QStringLiteral("?ab"));
  QCOMPARE(pos, 2);
}

// Enums travel as ints. `icon` is the value handed to the services, `shownIcon` the Qt icon the
// box must then have.
void PlatformGuiTest::messageBoxes_data() {
  QTest::addColumn<int>("buttons");
  QTest::addColumn<int>("icon");
  QTest::addColumn<QString>("click");
  QTest::addColumn<QStringList>("texts");
  QTest::addColumn<int>("shownIcon");
  QTest::addColumn<int>("result");

  QTest::newRow("Yes") << int(TMsgButtons::YesNo) << int(TMsgIcon::Error) << QStringLiteral("Ano")
                       << QStringList{"Ano", "Ne"} << int(QMessageBox::Critical)
                       << int(TMsgResult::Yes);
  QTest::newRow("No") << int(TMsgButtons::YesNo) << int(TMsgIcon::Error) << QStringLiteral("Ne")
                      << QStringList{"Ano", "Ne"} << int(QMessageBox::Critical)
                      << int(TMsgResult::No);
  QTest::newRow("OK, information")
      << int(TMsgButtons::Ok) << int(TMsgIcon::Information) << QStringLiteral("OK")
      << QStringList{"OK"} << int(QMessageBox::Information) << int(TMsgResult::Ok);
}

void PlatformGuiTest::messageBoxes() {
  QFETCH(int, buttons);
  QFETCH(int, icon);
  QFETCH(QString, click);
  QFETCH(QStringList, texts);
  QFETCH(int, shownIcon);
  QFETCH(int, result);
  TScriptedClipboard clipboard;
  TClipboardViewerChain chain(clipboard);
  TQtAppServices services(clipboard, chain);

  TShownBox shown;
  AnswerNextBox(shown, click);
  const TMsgResult answer =
      services.MessageBox(QStringLiteral("Text <b>as is</b>"), QStringLiteral("Chyba při načítání"),
                          TMsgButtons(buttons), TMsgIcon(icon));
  QCOMPARE(int(answer), result);
  QCOMPARE(shown.Text, QStringLiteral("Text <b>as is</b>"));
  QCOMPARE(shown.Caption, QStringLiteral("Chyba při načítání"));
  QCOMPARE(int(shown.Icon), shownIcon);
  // Only which buttons exist is checked, not their order, so both lists are sorted.
  shown.Buttons.sort();
  texts.sort();
  QCOMPARE(shown.Buttons, texts);
}

void PlatformGuiTest::errorBox() {
  TScriptedClipboard clipboard;
  TClipboardViewerChain chain(clipboard);
  TQtAppServices services(clipboard, chain);
  TShownBox shown;
  AnswerNextBox(shown, QStringLiteral("OK"));
  services.ShowError(QStringLiteral("Cannot open clipboard"));
  // The full stop is added by ShowError; the message passed in has none.
  QCOMPARE(shown.Text, QStringLiteral("Cannot open clipboard."));
  QCOMPARE(shown.Caption, QStringLiteral("Trelvana"));
  QCOMPARE(shown.Icon, QMessageBox::Critical);
  QCOMPARE(shown.Buttons, QStringList{"OK"});
}

void PlatformGuiTest::boxCopiesAreOurs_data() {
  QTest::addColumn<QKeySequence>("key");
  // The platform decides which keys mean Copy, so the number of rows depends on it. Each row is
  // named after its key.
  for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Copy))
    QTest::newRow(qPrintable(key.toString())) << key;
}

void PlatformGuiTest::boxCopiesAreOurs() {
  QFETCH(QKeySequence, key);
  TScriptedClipboard clipboard;
  TClipboardViewerChain chain(clipboard);
  TQtAppServices services(clipboard, chain);
  // A marker: if the box also copied to the system clipboard, this text would be gone at the end.
  QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    // The key reaches the box from its focused button.
    QTest::keyClick(box->defaultButton(), key[0].key(), key[0].keyboardModifiers());
    // Ends the box after the copy; MessageBox would not return otherwise.
    box->defaultButton()->click();
  });
  services.MessageBox(QStringLiteral("Soubor nenalezen:\nč.txt"),
                      QStringLiteral("Chyba při načítání"), TMsgButtons::YesNo, TMsgIcon::Error);
  // One marked write of the box's text; the system clipboard was not written behind it.
  const char* rule = "---------------------------\n";
  // Appended piece by piece: GCC 12 sees a false out-of-bounds copy in the chain of operator+.
  std::string text = rule;
  for (const char* part :
       {"Chyba při načítání\n", rule, "Soubor nenalezen:\nč.txt\n", rule, "Ano   Ne   \n", rule})
    text += part;
  const std::string expected = Cp1250Of(text.c_str());
  // Comparing the whole list also proves that there was exactly one write.
  QCOMPARE(clipboard.Puts, std::vector<std::string>{expected});
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
}

void PlatformGuiTest::terminateSendsNoCloseEvents() {
  TScriptedClipboard clipboard;
  TClipboardViewerChain chain(clipboard);
  TQtAppServices services(clipboard, chain);
  TCloseSpy window;
  window.show();
  // Queued before exec(), so that Terminate runs inside the loop it has to end.
  QTimer::singleShot(0, [&] { services.Terminate(); });
  QCOMPARE(QCoreApplication::exec(), 0);
  QCOMPARE(window.Closes, 0);
  QVERIFY(window.isVisible());
}

// Widgets need a QApplication, which this main creates.
QTEST_MAIN(PlatformGuiTest)
#include "platform_gui_test.moc"
