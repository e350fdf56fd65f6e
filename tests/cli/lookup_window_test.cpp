// Command-line lookups over a small glossary, each checked against the main window over the
// same folder: the window gets the query as another program's clipboard text and its found
// list, its copies of the exact matches' translations and its error boxes are the expected
// side. Settings the command line overrides are given to the window in its settings file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "MainU/tmf.h"
#include "cli/cli_options.h"
#include "cli/lookup.h"
#include "cli_run.h"
#include "support/scripted_services.h"
#include "support/temp_folder.h"

namespace {

// One offscreen application for the whole program, deleted before it ends so that nothing
// it holds counts as a leak.
class TQtEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App = std::make_unique<QApplication>(Argc, Argv);
  }
  void TearDown() override { App.reset(); }

 private:
  int Argc = 1;
  char Name[19] = "lookup_window_test";
  char* Argv[2] = {Name, nullptr};
  std::unique_ptr<QApplication> App;
};
[[maybe_unused]] testing::Environment* const kQt =
    testing::AddGlobalTestEnvironment(new TQtEnvironment);

// Two sections; "sword" has three exact matches, "čas" one, and one term begins with blanks.
struct TFixture {
  TTempFolder Root;
  std::string Folder = Root.Path + "/";

  TFixture() {
    std::filesystem::create_directories(Root / "Texts");
    Write("Texts/Files.list",
          "/ comment\r\nPředměty a výbava\tPředměty\titems.txt\r\nKouzla\tKouzla\tspells.txt\r\n");
    Write("Texts/items.txt",
          "Sword\tMeč\r\nShield\tŠtít\r\nsword\tmeč malý\r\nFire sword\tOhnivý meč\r\n"
          "Čas\tTime\r\nčas\tdoba\r\n  two\tblanks\r\n");
    Write("Texts/spells.txt", "Fireball\tOhnivá koule\r\nSword\tKouzelný meč\r\nHeal\tLéčení\r\n");
  }
  void Write(const std::string& relative, const char* utf8) const {
    WriteBytes(Root / relative, Cp1250Of(utf8));
  }
};

// What the window shows and copies for a clipboard text.
struct TWindowResult {
  std::string Lines;                   // the found list as the command line prints it
  std::vector<std::string> Copies;     // translations put on the clipboard, UTF-8
  std::vector<QString> Errors, Boxes;  // error boxes and message boxes
};

std::unique_ptr<TMF> StartWindow(const std::string& folder, const std::string& ini,
                                 TScriptedServices& services) {
  auto window = std::make_unique<TMF>(folder, services, ini);
  window->StartTimer->setInterval(1);
  window->show();
  TMF* w = window.get();
  EXPECT_TRUE(QTest::qWaitFor([&] { return w->isEnabled() || services.Terminated; }, 5000));
  return window;
}

// Each found entry as "source TAB translation TAB section", marked as the copies say: the
// window copies exactly the exact matches' translations, in order.
TWindowResult WindowSearch(const std::string& folder, const std::string& ini,
                           const std::string& utf8Clipboard) {
  TScriptedServices services;
  TWindowResult result;
  {
    std::unique_ptr<TMF> window = StartWindow(folder, ini, services);
    if (window->isEnabled()) {
      services.Board.Puts.clear();
      services.Board.OtherProgramCopies(Cp1250Of(utf8Clipboard.c_str()));
      for (const uint32_t pos : window->Found()) {
        const TTLitem item = window->Master[pos];
        for (const std::string* field : {&item.Orig, &item.Tran, &item.Sect})
          result.Lines.append("\t").append(cp1250::ToUtf8(*field));
        result.Lines.append("\n");
      }
      for (const std::string& put : services.Board.Puts)
        result.Copies.push_back(cp1250::ToUtf8(put));
    }
  }
  result.Errors = services.Errors;
  for (const TBoxCall& box : services.Boxes) result.Boxes.push_back(box.Text);
  return result;
}

// The command line's lines without their marks, and the translations of the marked ones.
void SplitMarks(const std::string& out, std::string& lines, std::vector<std::string>& marked) {
  size_t at = 0;
  while (at < out.size()) {
    const size_t end = out.find('\n', at);
    std::string line = out.substr(at, end - at);
    at = end + 1;
    const size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    const std::string mark = line.substr(0, tab);
    ASSERT_TRUE(mark.empty() || mark == "*") << line;
    line.erase(0, tab);
    if (mark == "*") {
      const size_t tran = line.find('\t', 1) + 1;
      marked.push_back(line.substr(tran, line.find('\t', tran) - tran));
    }
    lines += line + "\n";
  }
}

TEST(LookupMatchesTheWindow, FindAndAnswer) {
  const TFixture fx;
  struct TCase {
    std::vector<std::string> args;
    std::string clipboard;  // what the window is given (UTF-8)
    const char* cliIni;     // settings file contents for each side (UTF-8)
    const char* windowIni;
    int status;
  };
  const TCase cases[] = {
      {{"--find", "sword"}, "sword", "", "", 0},
      {{"-f", "SWORD\r\n"}, "SWORD\r\n", "", "", 0},
      {{"--find=Čas"}, "Čas", "", "", 0},
      {{"--find", "cas"}, "cas", "", "", 1},
      {{"--find", "meč", "--translation"}, "meč", "", "[Options]\nOrigSearch=0\n", 0},
      {{"--find", "sword", "--source"}, "sword", "", "[Options]\nTranSearch=0\n", 0},
      {{"--find", "sword", "--source", "--translation"},
       "sword",
       "[Options]\nOrigSearch=0\n",
       "",
       0},
      {{"--find", "fire", "--prefix"}, "fire", "", "[Options]\nFullTextSearch=0\n", 0},
      {{"--find", "sword", "--prefix", "--contains"},
       "sword",
       "[Options]\nFullTextSearch=0\n",
       "",
       0},
      {{"--find", "sword"},
       "sword",
       "[Options]\nFullTextSearch=0\nKouzla=0\n",
       "[Options]\nFullTextSearch=0\nKouzla=0\n",
       0},
      {{"--find", "sword", "--section", "Kouzla"}, "sword", "", "[Options]\nPředměty=0\n", 0},
      // A Label names its section as its Name does.
      {{"--find", "sword", "--section", "Předměty a výbava"},
       "sword",
       "",
       "[Options]\nKouzla=0\n",
       0},
      {{"--find", "sword", "--section", "Kouzla", "--section", "Předměty"},
       "sword",
       "[Options]\nKouzla=0\n",
       "",
       0},
      {{"--find", "sword", "--all-sections"}, "sword", "[Options]\nKouzla=0\n", "", 0},
      {{"--find", "x", "--find", ""}, "", "", "", 0},
      {{"--find", "  "}, "  ", "", "", 1},
      {{"--find", "  ", "--prefix"}, "  ", "", "[Options]\nFullTextSearch=0\n", 0},
      {{"--answer", "Sword"}, "Sword", "[Options]\nCopyToClipboard=0\n", "", 0},
      {{"--answer", "čas\n"}, "čas\n", "", "", 0},
      {{"--answer", "fire"}, "fire", "", "", 1},
      {{"--answer", "Sword", "--section", "Předměty"}, "Sword", "", "[Options]\nKouzla=0\n", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "") + " (" +
                 std::to_string(&c - cases) + ")");
    const std::string cliIni = fx.Root / "cli.ini";
    const std::string windowIni = fx.Root / "window.ini";
    fx.Write("cli.ini", c.cliIni);
    fx.Write("window.ini", c.windowIni);
    const TCliRun cli = RunCli(c.args, fx.Folder, cliIni);
    const TWindowResult window = WindowSearch(fx.Folder, windowIni, c.clipboard);
    EXPECT_EQ(cli.Status, c.status);
    EXPECT_EQ(cli.Err, "");
    if (c.args[0] == "--answer") {
      EXPECT_EQ(cli.Out, window.Copies.empty() ? "" : window.Copies.back() + "\n");
    } else {
      std::string lines;
      std::vector<std::string> marked;
      SplitMarks(cli.Out, lines, marked);
      EXPECT_EQ(lines, window.Lines);
      EXPECT_EQ(marked, window.Copies);
      EXPECT_EQ(cli.Status == 0, !window.Lines.empty());
    }
  }
  // The settings files are as they were: nothing is written.
  EXPECT_EQ(ReadBytes(fx.Root / "cli.ini"), Cp1250Of(std::end(cases)[-1].cliIni));
  EXPECT_EQ(fx.Root.Names(), (std::set<std::string>{"Texts", "cli.ini", "window.ini"}));
}

TEST(LookupMatchesTheWindow, StdinQueries) {
  const TFixture fx;
  const std::string ini = fx.Root / "none.ini";
  // A bad line is told and the loop goes on; a NUL ends a query as it ends a clipboard text;
  // the last line needs no line end.
  const char lines[] = "sword\r\n\310as\n\304\215as\r\n\nheal\0junk\n";  // octal: Č, č
  const std::string input = std::string(lines, sizeof lines - 1) + "shield";
  const TCliRun cli = RunCli({"--stdin"}, fx.Folder, ini, input);
  EXPECT_EQ(cli.Status, 0);
  // Line 2 holds a Windows-1250 "Č", which is no UTF-8.
  EXPECT_EQ(cli.Err, "trelvana: line 2 of standard input is not valid UTF-8\n");
  // Each block is what --find prints for the query (checked against the window above); the
  // bad line and the blank one print an empty result.
  std::string expected;
  for (const char* query :
       std::vector<const char*>{"sword", nullptr, "čas", nullptr, "heal", "shield"}) {
    if (query) expected += RunCli({"--find", query}, fx.Folder, ini).Out;
    expected += "\n";
  }
  EXPECT_EQ(cli.Out, expected);
  EXPECT_NE(cli.Out.find("*\tčas\tdoba\tPředměty\n"), std::string::npos);
}

TEST(LookupMatchesTheWindow, ErrorsAreTheWindowsBoxes) {
  struct TCase {
    const char* name;
    void (*damage)(const TFixture&);
    std::vector<std::string> args;
    const char* names;  // what the line must name besides the box's text
  };
  const TCase cases[] = {
      {"missing section file",
       [](const TFixture& fx) { std::filesystem::remove(fx.Root / "Texts/spells.txt"); },
       {"--find", "sword"},
       "'Kouzla' ("},
      {"no sections",
       [](const TFixture& fx) { fx.Write("Texts/Files.list", "/ comment\r\n"); },
       {"--answer", "sword"},
       ""},
      {"missing Files.list",
       [](const TFixture& fx) { std::filesystem::remove(fx.Root / "Texts/Files.list"); },
       {"--stdin"},
       "Texts/Files.list: Nebyl nalezen soubor Files.list"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TFixture fx;
    const std::string ini = fx.Root / "none.ini";
    c.damage(fx);
    const TWindowResult window = WindowSearch(fx.Folder, ini, "x");
    const TCliRun cli = RunCli(c.args, fx.Folder, ini, "sword\n");
    EXPECT_EQ(cli.Status, 2);
    EXPECT_EQ(cli.Out, "");
    ASSERT_EQ(cli.Err.find("trelvana: "), 0u) << cli.Err;
    EXPECT_EQ(cli.Err.find('\n'), cli.Err.size() - 1) << cli.Err;
    // The window's error box, or its last message box, is in the line.
    ASSERT_FALSE(window.Errors.empty() && window.Boxes.empty());
    const QString box = window.Errors.empty() ? window.Boxes.back() : window.Errors.back();
    EXPECT_NE(cli.Err.find(box.toStdString()), std::string::npos) << cli.Err << box.toStdString();
    EXPECT_NE(cli.Err.find(c.names), std::string::npos) << cli.Err;
    // Nothing was written: no substitute list, no settings file.
    EXPECT_EQ(fx.Root.Names(), (std::set<std::string>{"Texts"}));
  }

  const TFixture fx;
  const std::string ini = fx.Root / "none.ini";
  const TCliRun unknown =
      RunCli({"--find", "a", "--section", "Kouzla", "--section", "Zbraně"}, fx.Folder, ini);
  EXPECT_EQ(unknown.Status, 2);
  EXPECT_NE(unknown.Err.find("'Zbraně'"), std::string::npos) << unknown.Err;
  EXPECT_NE(unknown.Err.find("'Předměty' (Předměty a výbava), 'Kouzla' (Kouzla)\n"),
            std::string::npos)
      << unknown.Err;
  const TCliRun notUtf8 = RunCli({"--find", "\xff"}, fx.Folder, ini);
  EXPECT_EQ(notUtf8.Status, 2);
  EXPECT_NE(notUtf8.Err.find("UTF-8"), std::string::npos) << notUtf8.Err;
}

}  // namespace

namespace {

TEST(LookupJson, ParsesAndKeepsTheCzechLetters) {
  const TFixture fx;
  const std::string ini = fx.Root / "none.ini";
  const TCliRun run = RunCli({"--stdin", "--json", "--source"}, fx.Folder, ini, "Čas\n\xff\n");
  ASSERT_EQ(run.Status, 0) << run.Err;
  const size_t lf = run.Out.find('\n');
  ASSERT_EQ(run.Out.find('\n', lf + 1), run.Out.size() - 1) << run.Out;
  QJsonParseError error;
  const QJsonObject first =
      QJsonDocument::fromJson(QByteArray::fromStdString(run.Out.substr(0, lf)), &error).object();
  ASSERT_EQ(error.error, QJsonParseError::NoError) << run.Out;
  EXPECT_EQ(first["query"].toString(), QStringLiteral("Čas"));
  EXPECT_EQ(first["normal"].toString(), QStringLiteral("čAS"));
  EXPECT_EQ(first["options"]["source"].toBool(), true);
  EXPECT_EQ(first["options"]["translation"].toBool(), false);
  EXPECT_EQ(first["options"]["mode"].toString(), QStringLiteral("contains"));
  EXPECT_EQ(first["options"]["sections"].toArray(),
            (QJsonArray{QStringLiteral("Předměty"), QStringLiteral("Kouzla")}));
  const QJsonArray entries = first["entries"].toArray();
  ASSERT_EQ(entries.size(), 1);
  EXPECT_EQ(entries[0].toObject(), (QJsonObject{{"source", QStringLiteral("čas")},
                                                {"translation", QStringLiteral("doba")},
                                                {"section", QStringLiteral("Předměty")},
                                                {"exact", true}}));
  const QJsonObject bad =
      QJsonDocument::fromJson(QByteArray::fromStdString(run.Out.substr(lf + 1))).object();
  EXPECT_EQ(bad["line"].toInt(), 2);
  EXPECT_TRUE(bad["error"].toString().contains(QStringLiteral("UTF-8")));
}

}  // namespace
