// The window as built and its start-up sequence: first start, the dialogs about a missing
// section list, errors while loading, the stored query against clipboard text, maximised start.
#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>

#include "platform_core/ini_file.h"
#include "support/window_fixture.h"

// Each test fills a temporary program folder, sets up scripted services and lets the window's
// start timer drive loading until the window is enabled or the services are told to terminate. The
// results are then read from the window, the recorded boxes, errors and clipboard writes, and the
// files in the folder. Tests that need nothing before loading use StartWindow; those that check
// the window as built, or act during loading, construct TMF first, install their hooks and then
// call RunStartUp. Declaring TMsgResult as a metatype lets it be a column of a test's data table.
Q_DECLARE_METATYPE(TMsgResult)

namespace {

// The box texts here are compared whole, so a change of wording in the window has to be repeated
// in these constants.
const QString kCaption = QStringLiteral("Chyba při načítání překladů");
const QString kQuestion = QStringLiteral(
    "Nebyl nalezen soubor Files.list (z podsložky Texts). Tento soubor obsahuje seznam souborů s "
    "překlady a je proto nezbytný pro správný běh programu. Chcete, aby se program pokusil "
    "vytvořit náhradní seznam?");
const QString kEndText = QStringLiteral(
    "Program nemůže bez souboru Files.list pracovat a nyní se tedy ukončí. Přeinstalujte program "
    "a pokud potíže přetrvají, obraťte se na autora.");
// Of the texts for the second box, this is the one after which the program goes on.
const QString kWrittenText = QStringLiteral(
    "Program vytvořil náhradní soubor Files.list. Pokud program přesto nebude pracovat správně "
    "(další chybové hlášky, nesmyslé překlady), přeinstalujte program. Jestliže chyby "
    "přetrvají, obraťte se na autora.");
const QString kNoTxtText = QStringLiteral(
    "Program nedokázal vytvořit náhradní soubor Files.list, protože v podsložce Texts se "
    "nenachází žádné soubory s překlady. Program nemůže bez souboru Files.list pracovat a nyní "
    "se tedy ukončí. Přeinstalujte program a pokud potíže přetrvají, obraťte se na autora.");
// Used when Files.list exists but no line of it gives a section. No question comes first, as there
// is no missing list to replace.
const QString kNoSectionsText = QStringLiteral(
    "Nebyly nalezeny žádné soubory s překlady, které jsou nezbytnou pro správný běh programu, a "
    "tak bude program ukončen. Přeinstalujte program a pokud potíže přetrvají, obraťte se na "
    "autora.");

// Closing an enabled window rewrites the settings file, so different bytes afterwards prove a save
// and equal bytes prove that none took place.
const char kOldIni[] = "[Options]\r\nOrigSearch=1\r\n; kept\r\n";

}  // namespace

// QTest runs the slots one after another on one object. The class has no fields, and each test
// makes its own folder, services and window, so no test depends on an earlier one.
class TmfStartupTest : public QObject {
  Q_OBJECT

 private slots:
  void firstStartWithoutSettingsFile();
  void missingFilesList_data();
  void missingFilesList();
  void listWithoutSections();
  void missingTranslationFile();
  void closeRequestDuringLoadingIsIgnored();
  void storedQueryOrClipboardText_data();
  void storedQueryOrClipboardText();
  void storedSectionStateWidthsAndBounds();
  void maximisedStartStaysMaximised();
  void clipboardChangeWhileLoading();
  void longNameAndLabel();
  void unicodeFilesAndReplacedCharacters();
};

// The checks before RunStartUp rely on no events being processed in between: the start timer can't
// fire until the event loop runs, so the window is still as its constructor left it.
void TmfStartupTest::firstStartWithoutSettingsFile() {
  TProgramFolder folder;
  folder.WriteGlossary();
  TScriptedServices services;
  TMF window(folder.Path(), services);

  // As built: disabled, the about panel over the grid, one empty row current.
  QCOMPARE(window.objectName(), QStringLiteral("MF"));
  QCOMPARE(window.windowTitle(), QStringLiteral("Trelvana"));
  QVERIFY(!window.isEnabled());
  QVERIFY(!window.AboutPanel->isHidden());
  QVERIFY(window.SetP->isHidden());
  QCOMPARE(window.MsgLabel->text(), QStringLiteral("Připravuji program"));
  QCOMPARE(window.TheList->model()->rowCount(), 1);
  QCOMPARE(window.CurrentRow(), 0);
  QCOMPARE(window.TheList->model()->headerData(1, Qt::Horizontal).toString(),
           QStringLiteral("Překlad"));
  QCOMPARE(window.TheList->columnWidth(0), 130);
  QCOMPARE(window.TheList->columnWidth(1), 139);
  QCOMPARE(window.TheList->columnWidth(2), 66);
  QCOMPARE(window.TheList->verticalHeader()->defaultSectionSize(), 20);

  std::vector<QString> progress;
  // One entry is added per ProcessMessages call, so the comparison below fixes the number and
  // order of the calls as well as the texts. A second call under an unchanged label would add a
  // duplicate and fail.
  services.OnProcess = [&] { progress.push_back(window.MsgLabel->text()); };
  QVERIFY(RunStartUp(window, services));

  QVERIFY(!services.Terminated);
  QVERIFY(services.Boxes.empty());
  QVERIFY(services.Errors.empty());
  const std::vector<QString> expected = {"Hledám seznamem souborů",
                                         "Načítám seznam souborů",
                                         "Načítám soubor s překlady 'Předměty'",
                                         "Řadím soubor s překlady 'Předměty'",
                                         "Načítám soubor s překlady 'Kouzla'",
                                         "Řadím soubor s překlady 'Kouzla'",
                                         "Vytvářím hlavní seznam překladů"};
  QCOMPARE(progress, expected);
  // This text is absent from the list above because no ProcessMessages call follows its setting.
  QCOMPARE(window.MsgLabel->text(), QStringLiteral("Dokončuji přípravy"));

  // Centred on the desktop at 355 x 330, every section ticked, every entry listed.
  const TRect desktop = TMF::DesktopRect();
  // Integer division drops a half pixel. On a desktop from 0,0 to 1920,1080, left is (1920 - 355)
  // / 2 = 782 and top is (1080 - 330) / 2 = 375.
  const int left = desktop.Left + (desktop.Right - desktop.Left - 355) / 2;
  const int top = desktop.Top + (desktop.Bottom - desktop.Top - 330) / 2;
  QCOMPARE(window.frameGeometry(), QRect(left, top, 355, 330));
  QVERIFY(window.AboutPanel->isHidden());
  // The timer is gone after start-up, so a test can shorten its interval only before that.
  QVERIFY(!window.StartTimer);
  QCOMPARE(window.SearchWhere1->count(), 2);
  QCOMPARE(window.SearchWhere1->item(0)->text(), QStringLiteral("Předměty    (Předměty a výbava)"));
  for (int i = 0; i < 2; ++i) QCOMPARE(window.SearchWhere1->item(i)->checkState(), Qt::Checked);
  // Four entries from items.txt and three from spells.txt.
  QCOMPARE(window.Found().size(), size_t{7});
  QCOMPARE(window.TheList->model()->rowCount(), 7);
  // "Fire sword" comes before "Fireball" because the space sorts before "b". Master entries hold
  // Windows-1250 bytes, hence the conversion of the expected texts.
  QCOMPARE(GridRows(window).front(),
           (std::vector<std::string>{"Fire sword", Cp1250Of("Ohnivý meč"), Cp1250Of("Předměty")}));
  QVERIFY(!window.ForSearch->font().bold());
  QVERIFY(window.ForSearch->text().isEmpty());
  // Starting alone writes no settings; the file appears only when the window is closed.
  QVERIFY(!folder.Exists("trelvana.ini"));
}

// Each row gives the answer to the question, whether Texts holds usable files, and the second box
// that must follow. The icon travels as an int, so it needs no metatype of its own.
void TmfStartupTest::missingFilesList_data() {
  QTest::addColumn<TMsgResult>("answer");
  QTest::addColumn<bool>("txtFiles");
  QTest::addColumn<QString>("secondBox");
  QTest::addColumn<int>("secondIcon");
  QTest::addColumn<bool>("ends");

  QTest::newRow("No") << TMsgResult::No << true << kEndText << int(TMsgIcon::Error) << true;
  QTest::newRow("Yes, no *.txt") << TMsgResult::Yes << false << kNoTxtText << int(TMsgIcon::Error)
                                 << true;
  QTest::newRow("Yes, *.txt") << TMsgResult::Yes << true << kWrittenText
                              << int(TMsgIcon::Information) << false;
}

void TmfStartupTest::missingFilesList() {
  QFETCH(TMsgResult, answer);
  QFETCH(bool, txtFiles);
  QFETCH(QString, secondBox);
  QFETCH(int, secondIcon);
  QFETCH(bool, ends);

  TProgramFolder folder;
  folder.Write("trelvana.ini", kOldIni);
  if (txtFiles) {
    folder.Write("Texts/alpha.txt", "Sword\tMeč\r\n");
    // The upper-case extension must be accepted too: the two sections expected below need both
    // files.
    folder.Write("Texts/beta.TXT", "Heal\tLéčení\r\nShield\tŠtít\r\n");
  } else {
    // The Texts folder exists in this case, but its only file has the wrong extension.
    folder.Write("Texts/notes.doc", "Sword\tMeč\r\n");
  }
  TScriptedServices services;
  // One answer is enough for two boxes: only a Yes/No box takes an answer from the script, while
  // an Ok box returns at once.
  services.Answers = {answer};
  auto window = StartWindow(folder, services);

  QCOMPARE(services.Boxes.size(), size_t{2});
  QCOMPARE(services.Boxes[0].Text, kQuestion);
  QCOMPARE(services.Boxes[0].Caption, kCaption);
  QVERIFY(services.Boxes[0].Buttons == TMsgButtons::YesNo);
  QVERIFY(services.Boxes[0].Icon == TMsgIcon::Error);
  QCOMPARE(services.Boxes[1].Text, secondBox);
  QCOMPARE(services.Boxes[1].Caption, kCaption);
  QVERIFY(services.Boxes[1].Buttons == TMsgButtons::Ok);
  QCOMPARE(int(services.Boxes[1].Icon), secondIcon);
  QVERIFY(services.Errors.empty());
  QCOMPARE(services.Terminated, ends);
  QCOMPARE(window->isEnabled(), !ends);
  if (!ends) {
    QCOMPARE(window->SearchWhere1->count(), 2);
    // One entry from alpha.txt plus two from beta.TXT.
    QCOMPARE(window->Found().size(), size_t{3});
    window->close();
    QVERIFY(folder.Read("trelvana.ini") != Cp1250Of(kOldIni));
  } else {
    // The program ends without its close handler: the window can't be closed, nothing saved.
    QVERIFY(!window->close());
    QCOMPARE(folder.Read("trelvana.ini"), Cp1250Of(kOldIni));
    // Neither a refusal nor a failed attempt may leave a list behind, which the next start would
    // otherwise find.
    QCOMPARE(folder.Exists("Texts/Files.list"), false);
  }
}

void TmfStartupTest::listWithoutSections() {
  TProgramFolder folder;
  // Three ways for a line to give no section: a comment starting with a slash, an empty file name
  // after the second tab, and no tabs at all.
  folder.Write("Texts/Files.list", "/ only comments\r\nLabel\tName\t\r\nno tabs at all\r\n");
  TScriptedServices services;
  auto window = StartWindow(folder, services);

  QCOMPARE(services.Boxes.size(), size_t{1});
  QCOMPARE(services.Boxes[0].Text, kNoSectionsText);
  QCOMPARE(services.Boxes[0].Caption, kCaption);
  QVERIFY(services.Boxes[0].Icon == TMsgIcon::Error);
  QVERIFY(services.Terminated);
  QVERIFY(!window->isEnabled());
  QCOMPARE(window->SearchWhere1->count(), 0);
}

// The first file loads and the second does not exist, so the failure comes in the middle of
// loading. The recorded error must end the program without a message box.
void TmfStartupTest::missingTranslationFile() {
  TProgramFolder folder;
  folder.Write("trelvana.ini", kOldIni);
  folder.Write("Texts/Files.list", "A\tFirst\tfirst.txt\r\nB\tChybějící\tmissing.txt\r\n");
  folder.Write("Texts/first.txt", "Sword\tMeč\r\n");
  TScriptedServices services;
  auto window = StartWindow(folder, services);

  QCOMPARE(services.Errors, std::vector<QString>{QStringLiteral("File not found.")});
  QVERIFY(services.Boxes.empty());
  QVERIFY(services.Terminated);
  QVERIFY(!window->isEnabled());
  QVERIFY(!window->AboutPanel->isHidden());
  // The label stays at the step that failed, which shows how far loading got.
  QCOMPARE(window->MsgLabel->text(), QStringLiteral("Načítám soubor s překlady 'Chybějící'"));
  // The master list is built only after the last file, so even the entries of first.txt are not in
  // it.
  QVERIFY(window->Master.empty());
  QVERIFY(!window->close());
  QCOMPARE(folder.Read("trelvana.ini"), Cp1250Of(kOldIni));
}

void TmfStartupTest::closeRequestDuringLoadingIsIgnored() {
  TProgramFolder folder;
  folder.WriteGlossary();
  TScriptedServices services;
  TMF window(folder.Path(), services);
  int requests = 0;
  services.OnProcess = [&] {
    // A window manager's close request while the section list is half filled.
    QCloseEvent request;
    // sendEvent delivers the event before it returns, so the next line can read the window's
    // decision. A QCloseEvent starts out accepted, so the window has to refuse it explicitly.
    QCoreApplication::sendEvent(&window, &request);
    if (!request.isAccepted()) ++requests;
  };
  QVERIFY(RunStartUp(window, services));
  QVERIFY(window.isEnabled());

  // Equal counts mean that every request was refused. The check after it is needed because both
  // counts would also be equal at zero.
  QCOMPARE(requests, services.ProcessCalls);
  QVERIFY(requests > 0);
  QVERIFY(window.isVisible());
  QVERIFY(!folder.Exists("trelvana.ini"));
  QCOMPARE(window.Found().size(), size_t{7});
}

// In the glossary four entries contain "sword" and three of them match it exactly, giving 4 rows
// and 3 clipboard writes. "shield" has a single entry, which is exact, giving 1 and 1.
void TmfStartupTest::storedQueryOrClipboardText_data() {
  QTest::addColumn<bool>("pasteFromClipboard");
  QTest::addColumn<QString>("query");
  QTest::addColumn<int>("rows");
  QTest::addColumn<int>("puts");

  // With the clipboard search on, the text taken when the window joined the chain wins.
  QTest::newRow("clipboard on") << true << QStringLiteral("sword") << 4 << 3;
  QTest::newRow("clipboard off") << false << QStringLiteral("shield") << 1 << 1;
}

void TmfStartupTest::storedQueryOrClipboardText() {
  QFETCH(bool, pasteFromClipboard);
  QFETCH(QString, query);
  QFETCH(int, rows);
  QFETCH(int, puts);

  TProgramFolder folder;
  folder.WriteGlossary();
  // The first variant leaves PasteFromClipboard out, so it also checks that the clipboard search
  // is on by default.
  folder.Write("trelvana.ini", pasteFromClipboard ? "[Restore]\r\nSearchedWord=shield\r\n"
                                                  : "[Options]\r\nPasteFromClipboard=0\r\n"
                                                    "[Restore]\r\nSearchedWord=shield\r\n");
  TScriptedServices services;
  // Upper case on purpose: the query has to arrive in the search field in lower case.
  services.Board.Contents = "SWORD";
  TMF window(folder.Path(), services);
  if (pasteFromClipboard) {
    // Searched at once, on the still empty master list.
    QCOMPARE(window.ForSearch->text(), QStringLiteral("sword"));
    QCOMPARE(window.TheList->model()->rowCount(), 1);
    QVERIFY(window.ForSearch->font().bold());
  } else {
    // The stored query is not applied by the constructor; it appears only once start-up has run.
    QVERIFY(window.ForSearch->text().isEmpty());
  }
  QVERIFY(RunStartUp(window, services));
  QVERIFY(window.isEnabled());

  QCOMPARE(window.ForSearch->text(), query);
  QVERIFY(window.ForSearch->font().bold());
  QCOMPARE(window.TheList->model()->rowCount(), rows);
  // Each write makes the scripted clipboard report a change from inside PutText. The query checked
  // above is unchanged, so the window doesn't take its own writes for new words to search.
  QCOMPARE(services.Board.Puts.size(), size_t(puts));
  if (pasteFromClipboard) {
    // The last exact match ends current; the clipboard got each one's translation in turn.
    QCOMPARE(window.CurrentRow(), 3);
    // Row 0 is "Fire sword", which is not an exact match and so puts nothing on the clipboard;
    // rows 1 to 3 give these three translations in grid order.
    QCOMPARE(services.Board.Puts,
             (std::vector<std::string>{Cp1250Of("Meč"), Cp1250Of("Kouzelný meč"),
                                       Cp1250Of("meč malý")}));
  }
}

void TmfStartupTest::storedSectionStateWidthsAndBounds() {
  TProgramFolder folder;
  folder.WriteGlossary();
  // Numbers may be hexadecimal: 0x1F4 is 256 + 240 + 4 = 500. The section's own name is the key
  // that holds its tick.
  folder.Write("trelvana.ini",
               "[Options]\r\nKouzla=0\r\nOrigSearch=0\r\nTranSearch=0\r\n"
               "[Restore]\r\nOrigWidth=0x1F4\r\nTranWidth=-5\r\nSectWidth=100000\r\n"
               "Left=5000\r\nTop=90000\r\nWidth=400\r\nHeight=300\r\n");
  TScriptedServices services;
  auto window = StartWindow(folder, services);

  QVERIFY(window->isEnabled());
  QCOMPARE(window->SearchWhere1->item(0)->checkState(), Qt::Checked);
  QCOMPARE(window->SearchWhere1->item(1)->checkState(), Qt::Unchecked);
  // Only the four entries of the ticked section remain.
  QCOMPARE(window->Found().size(), size_t{4});
  for (const auto& row : GridRows(*window)) QCOMPARE(row[2], Cp1250Of("Předměty"));
  // Both places false: the source terms stay searched.
  QVERIFY(window->SearchWhat1->isChecked());
  QVERIFY(!window->SearchWhat2->isChecked());
  QCOMPARE(window->TheList->columnWidth(0), 500);
  // A negative stored width becomes 0, while the very large one below is taken unchanged.
  QCOMPARE(window->TheList->columnWidth(1), 0);
  QCOMPARE(window->TheList->columnWidth(2), 100000);
  // Bounds off every screen are applied as stored.
  QCOMPARE(window->FrameBounds(), (TRect{5000, 90000, 5400, 90300}));
}

void TmfStartupTest::maximisedStartStaysMaximised() {
  TProgramFolder folder;
  folder.WriteGlossary();
  folder.Write("trelvana.ini",
               "[Restore]\r\nMaximized=1\r\nLeft=100\r\nTop=50\r\nWidth=400\r\nHeight=300\r\n");
  TScriptedServices services;
  TMF window(folder.Path(), services);
  // The stored bounds are known before the window is shown, as edges: 100 + 400 = 500 and 50 + 300
  // = 350.
  QCOMPARE(window.RestoreBounds, (TRect{100, 50, 500, 350}));
  window.StartTimer->setInterval(1);
  window.show();
  // Maximised as soon as it is shown, before any loading; the check after start-up then proves
  // that finishing the sequence doesn't undo it.
  QVERIFY(window.isMaximized());
  QVERIFY(RunStartUp(window, services));
  QVERIFY(window.isEnabled());

  QVERIFY(window.isMaximized());
  QCOMPARE(window.NormalFrameBounds(), (TRect{100, 50, 500, 350}));

  // Closing stores the maximised state with those bounds and restores the window to them.
  QVERIFY(window.close());
  const TIniFile ini(folder.IniPath());
  // The default of -1 differs from every expected value, so a key that was not written fails the
  // check.
  QCOMPARE(ini.ReadInteger("Restore", "Maximized", -1), 1);
  QCOMPARE(ini.ReadInteger("Restore", "Left", -1), 100);
  QCOMPARE(ini.ReadInteger("Restore", "Top", -1), 50);
  QCOMPARE(ini.ReadInteger("Restore", "Width", -1), 400);
  QCOMPARE(ini.ReadInteger("Restore", "Height", -1), 300);
  // The window system may apply the new geometry later than close() returns, so the comparison is
  // retried.
  QTRY_COMPARE(window.frameGeometry(), QRect(100, 50, 400, 300));
}

void TmfStartupTest::clipboardChangeWhileLoading() {
  TProgramFolder folder;
  folder.WriteGlossary();
  // With CopyToClipboard=0 the exact match for "heal" doesn't write its translation over the text
  // the other program copied.
  folder.Write("trelvana.ini",
               "[Options]\r\nCopyToClipboard=0\r\n[Restore]\r\nSearchedWord=shield\r\n");
  TScriptedServices services;
  TMF window(folder.Path(), services);
  // A failing QTest check inside the hook would only return from the lambda, so the result is kept
  // in a flag. The flag also proves that the awaited loading step was reached.
  bool searchedWhileLoading = false;
  services.OnProcess = [&] {
    if (window.MsgLabel->text() != QStringLiteral("Načítám soubor s překlady 'Kouzla'")) return;
    // The change is reported inside this call, so the search has already been made when the next
    // statement looks at the field.
    services.Board.OtherProgramCopies(std::string("HEAL"));
    // Searched at once, on the master list that is not built yet.
    searchedWhileLoading = window.ForSearch->text() == QStringLiteral("heal") &&
                           window.ForSearch->font().bold() && window.Found().empty();
  };
  QVERIFY(RunStartUp(window, services));
  QVERIFY(window.isEnabled());

  QVERIFY(searchedWhileLoading);
  // The clipboard's text takes the stored query's place in the first full search.
  QCOMPARE(window.ForSearch->text(), QStringLiteral("heal"));
  QCOMPARE(GridRows(window),
           (std::vector<std::vector<std::string>>{{"Heal", Cp1250Of("Léčení"), "Kouzla"}}));
}

void TmfStartupTest::longNameAndLabel() {
  TProgramFolder folder;
  // 5000 + 7 + 4993 = 10000 bytes in Windows-1250. The accented letters sit in the middle, so a
  // name cut short or converted wrongly would not match.
  const std::string name = std::string(5000, 'N') + Cp1250Of("Čeština") + std::string(4993, 'n');
  const std::string label(10000, 'L');
  // Written as raw bytes because the name is already Windows-1250; Write would convert it a second
  // time.
  folder.WriteBytes("Texts/Files.list", label + "\t" + name + "\tlong.txt\r\n");
  folder.Write("Texts/long.txt", "Sword\tMeč\r\n");
  TScriptedServices services;
  TMF window(folder.Path(), services);
  const QRect labelRect = window.MsgLabel->geometry();
  const QRect panelRect = window.AboutPanel->geometry();
  const QRect listRect = window.SearchWhere1->geometry();
  bool keptLayout = true;
  bool shownLong = false;
  services.OnProcess = [&] {
    // Once false, keptLayout stays false, so a layout change at any one step is still seen at the
    // end. shownLong works the other way round and stays true.
    keptLayout = keptLayout && window.MsgLabel->geometry() == labelRect &&
                 window.AboutPanel->geometry() == panelRect && window.size() == QSize(355, 330);
    shownLong = shownLong || window.MsgLabel->text().size() > 10000;
  };
  QVERIFY(RunStartUp(window, services));
  QVERIFY(window.isEnabled());

  QVERIFY(shownLong);
  QVERIFY(keptLayout);
  QCOMPARE(window.SearchWhere1->item(0)->text(), QStringOf(name + "    (" + label + ")"));
  QCOMPARE(window.SearchWhere1->geometry(), listRect);
  QCOMPARE(window.Found().size(), size_t{1});
  QVERIFY(window.close());
  // The whole 10000-byte name must survive as a settings key; "?" would come back if it were cut
  // or missing.
  QCOMPARE(TIniFile(folder.IniPath()).ReadString("Options", name, "?"), std::string("1"));
}

// Four encodings in one folder: the list is UTF-8 with a byte order mark, předměty.txt is UTF-8
// without one, kouzla.txt is UTF-16 with one, and mista.txt is Windows-1250.
void TmfStartupTest::unicodeFilesAndReplacedCharacters() {
  TProgramFolder folder;
  folder.WriteBytes("Texts/Files.list",
                    "\xef\xbb\xbfPředměty\tPředměty\tpředměty.txt\r\n"
                    "Kouzla\tKouzla\tkouzla.txt\r\nMísta\tMísta\tmista.txt\r\n");
  folder.WriteBytes("Texts/předměty.txt", "Sword\tMeč\r\nDragon 🐉\tDrak 🐉\r\n");
  // UTF-16 LE: "Fireball<TAB>Ohnivá koule", a line end, a lone high surrogate and "x".
  std::string utf16 = "\xff\xfe";
  // Each unit is split with its low byte first, matching the FF FE mark. A lone surrogate can't be
  // written in a string literal, so it is added as a number.
  for (const char16_t unit :
       std::u16string(u"Fireball\tOhnivá koule\r\n") + char16_t(0xD800) + u"x")
    utf16 += {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  folder.WriteBytes("Texts/kouzla.txt", utf16);
  folder.Write("Texts/mista.txt", "Castle\tHrad\r\n");
  TScriptedServices services;
  bool enabledAtBox = false;
  TMF window(folder.Path(), services);
  // Records the window's state at the moment of the box: the notice must come after start-up has
  // finished, not over the about panel.
  services.OnBox = [&] { enabledAtBox = window.isEnabled() && window.AboutPanel->isHidden(); };
  QVERIFY(RunStartUp(window, services));
  QVERIFY(!services.Boxes.empty());

  // The lone surrogate becomes one "?", which sorts before the letters. Its line has no tab, so
  // the whole text is the source term and the translation is empty.
  QCOMPARE(GridRows(window), (std::vector<std::vector<std::string>>{
                                 {"?x", "", "Kouzla"},
                                 {"Castle", "Hrad", Cp1250Of("Místa")},
                                 {"Dragon ?", "Drak ?", Cp1250Of("Předměty")},
                                 {"Fireball", Cp1250Of("Ohnivá koule"), "Kouzla"},
                                 {"Sword", Cp1250Of("Meč"), Cp1250Of("Předměty")},
                             }));
  QCOMPARE(services.Boxes.size(), size_t{1});
  const TBoxCall& box = services.Boxes[0];
  // One box covers all files, with a line for each file that lost characters, in list order. The
  // two dragons in předměty.txt count as 2 although each takes four bytes; mista.txt lost nothing
  // and is not named.
  QCOMPARE(box.Text,
           QStringLiteral("V souboru 'předměty.txt' byly znaky, které kódování Windows-1250 "
                          "nezná, nahrazeny znakem \"?\" (počet nahrazených znaků: 2).\n"
                          "V souboru 'kouzla.txt' byly znaky, které kódování Windows-1250 "
                          "nezná, nahrazeny znakem \"?\" (počet nahrazených znaků: 1)."));
  QCOMPARE(box.Caption, QStringLiteral("Trelvana"));
  QCOMPARE(box.Icon, TMsgIcon::Information);
  QCOMPARE(box.Buttons, TMsgButtons::Ok);
  QVERIFY(enabledAtBox);
  QVERIFY(services.Errors.empty());
}

// Creates the application object the widgets need and runs the slots. The generated code is
// included below because a class with Q_OBJECT is declared in this source file rather than in a
// header.
QTEST_MAIN(TmfStartupTest)
#include "tmf_startup_test.moc"
