// The check window at full size: a generated PO file of 100,000 strings (one to twenty words,
// a glossary term in a third of them, the translation inflected in half of those and missing in
// the other half) checked against the 1,000,000-entry generated glossary through the main
// window, as F7 would. Printed: the time from the start to the filled and painted table (the
// first check, which also indexes the glossary, and "Znovu" after it), the longest gap between
// the ticks of a 10 ms timer on the GUI thread meanwhile and a search in the main window during
// a check; then the filter box's answer to a keystroke with 50,000 findings shown, and the
// table at 500,000 findings (filled, sorted, filtered). GNU sort of the PO file is the anchor.
//
//   bench_check_window [--short] [--strings=N] [--huge=MB]
//
// --short: 20,000 entries and 5,000 strings, only to check that it runs.
// --huge=MB: then a PO file of about MB megabytes is checked and stopped once its bar counts: when
// the bar first counts, and how long the worker takes to end after "Zastavit". The window runs
// under QT_QPA_PLATFORM=offscreen unless another platform is set.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "MainU/check_window.h"
#include "MainU/tmf.h"
#include "bench/bench_random.h"
#include "bench/bench_support.h"
#include "bench/window_bench.h"
#include "platform_core/cp1250.h"

namespace {

using bench::Clock;

using bench::Ms;
using bench::RunUntil;
using bench::TTicker;

// Words that no generated glossary term holds.
const char* const kFiller[] = {"the",   "you",   "take", "with",  "quickly",
                               "and",   "then",  "here", "zzfoo", "lorem",
                               "ipsum", "dolor", "sit",  "amet",  "now"};
const char* const kFillerCs[] = {"ten", "vezmi", "rychle", "potom", "tady", "nyni", "lorem"};

std::string Words(bench::TRandom& random, const char* const* words, size_t count, size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) {
    if (!text.empty()) text += ' ';
    text += words[random.Below(count)];
  }
  return text;
}

// The PO file: `strings` entries; terms taken from the master list (UTF-8 in the file).
std::string MakePoFile(const TMaster& master, size_t strings) {
  bench::TRandom random(42);
  std::string po = "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n";
  for (size_t i = 0; i < strings; ++i) {
    const size_t words = 1 + random.Below(20);
    std::string source = Words(random, kFiller, std::size(kFiller), words);
    std::string target = Words(random, kFillerCs, std::size(kFillerCs), words);
    if (i % 3 == 0) {
      const size_t pos = random.Below(master.size());
      source.append(" ").append(cp1250::ToUtf8(std::string(master.Orig(pos))));
      // Half of them carry the translation inflected, half lack it.
      if (i % 2 == 0)
        target.append(" ").append(cp1250::ToUtf8(std::string(master.Tran(pos)))).append("u");
    }
    po.append("msgid \"").append(source).append("\"\nmsgstr \"").append(target).append("\"\n\n");
  }
  return po;
}

// The longest gap between the ticks of a 10 ms timer since Reset.
// One check of `path` through the window (first, or again): start to painted table.
void TimeCheck(TMF& window, const QString& path, TTicker& ticker, const char* what) {
  ticker.Reset();
  const Clock::time_point start = Clock::now();
  window.CheckFile(path);
  TCheckWindow* check = window.CheckWindows().front();
  // A term searched in the main window meanwhile, as a copied term would be.
  RunUntil([] { return false; }, 100);
  const Clock::time_point searchStart = Clock::now();
  window.SetQueryText("dragon");
  window.SearchClick();
  window.TheList->viewport()->repaint();
  const double search = Ms(searchStart, Clock::now());
  if (!RunUntil([&] { return !check->Running(); }, 600000)) return;
  check->Table->viewport()->repaint();
  const double filled = Ms(start, Clock::now());
  RunUntil([] { return false; }, 50);
  std::printf(
      "%s: start to table filled and painted %.1f ms (%d findings); longest gap between 10 ms "
      "ticks %.1f ms; a search in the main window during the check %.1f ms\n",
      what, filled, check->Model->rowCount(), ticker.Longest, search);
  std::fflush(stdout);
}

// The filter box's answer to each keystroke of `typed`, and the longest.
void TimeFilter(TCheckWindow& check, const QString& typed, const char* what) {
  double longest = 0;
  QString text;
  for (const QChar c : typed) {
    text += c;
    const Clock::time_point start = Clock::now();
    check.FilterBox->setText(text);
    check.Table->viewport()->repaint();
    longest = std::max(longest, Ms(start, Clock::now()));
  }
  check.FilterBox->clear();
  std::printf("%s: filter keystroke to painted table, longest of \"%s\": %.1f ms\n", what,
              qPrintable(typed), longest);
}

// The table over `count` findings made from the ones shown: filled, sorted, filtered.
void TimeManyFindings(TCheckWindow& check, size_t count) {
  const std::vector<TFinding>& real = check.Model->Findings();
  if (real.empty()) return;
  std::vector<TFinding> many;
  many.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    many.push_back(real[i % real.size()]);
    many.back().Line = static_cast<int>(i + 1);
  }
  const Clock::time_point rowsStart = Clock::now();
  std::vector<TFindingRow> rows = MakeFindingRows(many);
  const double made = Ms(rowsStart, Clock::now());
  const Clock::time_point start = Clock::now();
  check.Model->SetFindings(std::move(many), std::move(rows));
  check.Table->viewport()->repaint();
  const double filled = Ms(start, Clock::now());
  const Clock::time_point sortStart = Clock::now();
  check.Table->sortByColumn(1, Qt::AscendingOrder);
  check.Table->viewport()->repaint();
  const double sorted = Ms(sortStart, Clock::now());
  check.Table->sortByColumn(0, Qt::AscendingOrder);
  std::printf(
      "%zu findings: rows made on the worker %.1f ms, table filled on the GUI thread %.1f ms, "
      "sorted by term %.1f ms\n",
      count, made, filled, sorted);
  TimeFilter(check, QStringLiteral("ipsum"), "  filter");
}

// A PO file of about `megabytes` checked, then stopped.
void TimeHugeStop(TMF& window, const std::string& poPath, size_t megabytes) {
  {
    std::ofstream out(poPath, std::ios::binary | std::ios::trunc);
    const std::string entry = "msgid \"Take the Dragon Sword now\"\nmsgstr \"Vezmi tady\"\n\n";
    for (size_t bytes = 0; bytes < megabytes << 20; bytes += entry.size()) out << entry;
  }
  const Clock::time_point start = Clock::now();
  window.CheckFile(QString::fromStdString(poPath));
  TCheckWindow* check = nullptr;
  for (TCheckWindow* open : window.CheckWindows())
    if (open->Path().endsWith(QStringLiteral("huge.po"))) check = open;
  if (!check) return;
  const bool counted = RunUntil(
      [&] { return check->Progress->maximum() > 0 && check->Progress->value() > 0; }, 60000);
  const double firstCount = Ms(start, Clock::now());
  RunUntil([] { return false; }, 100);
  const std::weak_ptr<TCheckRun> run = check->CurrentRun();
  const Clock::time_point stop = Clock::now();
  check->StopButton->click();
  const double stopped = Ms(stop, Clock::now());
  RunUntil([&] { return run.expired(); }, 60000);
  std::printf(
      "%zu MB PO file: the bar counts after %s%.1f ms; \"Zastavit\" returns in %.2f ms, the "
      "worker ends %.1f ms after it\n",
      megabytes, counted ? "" : "(not within) ", firstCount, stopped, Ms(stop, Clock::now()));
}

}  // namespace

int main(int argc, char** argv) {
  const bool isShort = bench::TakeFlag(argc, argv, "--short");
  const size_t strings = std::strtoul(
      bench::TakeValue(argc, argv, "--strings=", isShort ? "5000" : "100000").c_str(), nullptr, 10);
  const size_t hugeMb =
      std::strtoul(bench::TakeValue(argc, argv, "--huge=", "0").c_str(), nullptr, 10);
  const std::unique_ptr<bench::TLoadedWindow> loaded =
      bench::TLoadedWindow::Open("bench_check_window", isShort, argv);
  if (!loaded) return 1;
  TMF& window = loaded->Window();
  const bench::TGeneratedGlossary& glossary = loaded->Glossary;
  const std::string poPath = glossary.Folder() + "game.po";
  {
    std::ofstream out(poPath, std::ios::binary);
    out << MakePoFile(window.Master, strings);
  }
  std::printf("bench_check_window: %zu glossary entries, %zu strings in the PO file\n",
              window.Master.size(), strings);
  TTicker ticker;
  const QString path = QString::fromStdString(poPath);
  TimeCheck(window, path, ticker, "first check (a dropped file: the glossary indexed in it)");
  TimeCheck(window, path, ticker, "check again");
  // F7: the glossary is indexed while the chooser is open (here 2 s), after another master
  // list (the settings panel confirmed) and with no check window open.
  for (TCheckWindow* open : window.CheckWindows()) delete open;
  window.SetOKClick();
  window.SearchClick();  // the search index's first search over the new master list
  window.PrepareCheckGlossary();
  ticker.Reset();
  RunUntil([] { return false; }, 2000);
  std::printf("2 s in the file chooser: longest gap between 10 ms ticks %.1f ms\n", ticker.Longest);
  TimeCheck(window, path, ticker, "first check after F7");
  TCheckWindow& check = *window.CheckWindows().front();
  TimeManyFindings(check, 50000);
  TimeManyFindings(check, isShort ? 50000 : 500000);
  const std::string sort = "LC_ALL=C sort '" + poPath + "' > /dev/null";
  if (hugeMb > 0) TimeHugeStop(window, glossary.Folder() + "huge.po", hugeMb);
  const Clock::time_point start = Clock::now();
  if (std::system(sort.c_str()) == 0)
    std::printf("anchor: LC_ALL=C sort of the PO file %.1f ms\n", Ms(start, Clock::now()));
  return 0;
}
