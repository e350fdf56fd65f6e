// The window following a changed section file at 1,000,000 entries in 20 sections: one
// section file of 50,000 entries is rewritten with one new line, and the time from the file's
// last write to the grid showing the new line is measured (300 ms of it are the quiet time
// that the window waits for on purpose), together with the longest gap between the ticks of a
// 10 ms timer meanwhile: the longest the window was frozen. GNU sort of the same file is the
// anchor.
//
//   bench_reload [--short] [--rounds=N] [--huge=ENTRIES] [--rewrites=SECONDS]
//
// --short: 20,000 entries in 4 sections and 2 rounds, only to check that it runs.
// --huge=ENTRIES: then a generated file of ENTRIES entries in one section (about 42 bytes
// each: 12,000,000 make 500 MB) replaces a section's file by rename, and is rewritten once;
// the same figures for each.
// --rewrites=SECONDS: then a section file is rewritten 100 times a second for that long; the
// reloads that ran and the resident memory before and after are printed.
// The window runs under QT_QPA_PLATFORM=offscreen unless another platform is set.
#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "MainU/tmf.h"
#include "bench/bench_support.h"
#include "bench/window_bench.h"
#include "glossary_files/glossary_files.h"

namespace {

using bench::Clock;

using bench::Ms;
using bench::RunUntil;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The resident memory of this process in KiB, from /proc.
long RssKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool isShort = bench::TakeFlag(argc, argv, "--short");
  const int rounds =
      std::atoi(bench::TakeValue(argc, argv, "--rounds=", isShort ? "2" : "5").c_str());
  const long hugeEntries = std::atol(bench::TakeValue(argc, argv, "--huge=", "0").c_str());
  const int rewriteSeconds = std::atoi(bench::TakeValue(argc, argv, "--rewrites=", "0").c_str());
  const std::unique_ptr<bench::TLoadedWindow> loaded =
      bench::TLoadedWindow::Open("bench_reload", isShort, argv);
  if (!loaded) return 1;
  TMF& window = loaded->Window();
  const bench::TGeneratedGlossary& glossary = loaded->Glossary;
  TTLarray lists;
  ReadLines(lists, FilesListPath(glossary.Folder()), -1);
  const std::string file = SectionFilePath(glossary.Texts(), lists.front().FileName);
  const std::string original = ReadAll(file);
  const size_t lines = static_cast<size_t>(std::count(original.begin(), original.end(), '\n'));
  std::printf("bench_reload: %zu entries in %zu sections; rewriting '%s' (%zu lines, %zu bytes)\n",
              window.Master.size(), lists.size(), lists.front().FileName.c_str(), lines,
              original.size());

  bench::TTicker ticker;  // the longest gap between its ticks since each write

  std::vector<double> shown, gaps;
  for (int r = 0; r < rounds; ++r) {
    const std::string term = "zzreloadterm" + std::to_string(r);
    window.SetQueryText(term);
    window.SearchClick();  // bold, nothing found: the reload searches again
    RunUntil([] { return false; }, 100);
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << original << term << "\tnovy preklad " << r << "\r\n";
    }
    const Clock::time_point written = Clock::now();
    ticker.Reset();
    if (!RunUntil([&] { return !window.Found().empty(); }, 20000)) {
      std::fprintf(stderr, "bench_reload: round %d: the new line never showed\n", r);
      return 1;
    }
    window.TheList->viewport()->repaint();
    const Clock::time_point painted = Clock::now();
    // The tick after the swap tells how long it held the event loop.
    RunUntil([] { return false; }, 50);
    shown.push_back(Ms(written, painted));
    gaps.push_back(ticker.Longest);
    std::printf(
        "round %d: last write to grid painted %.1f ms (quiet time 300 + %.1f ms); "
        "longest gap between 10 ms ticks %.1f ms\n",
        r, shown.back(), shown.back() - 300, gaps.back());
    std::fflush(stdout);
  }

  if (hugeEntries > 0) {
    // A huge file appears in a section's place, then is rewritten: the window must stay
    // responsive while it is read, and the swap is what the GUI thread does.
    const std::string hugeTexts = glossary.Folder() + "huge";
    if (!bench::RunGenerator(hugeTexts, static_cast<size_t>(hugeEntries), 1, 2)) return 1;
    const std::string hugeFile = hugeTexts + "/items01.txt";
    for (int r = 0; r < 2; ++r) {
      const std::string term = "zzhugeterm" + std::to_string(r);
      window.SetQueryText(term);
      window.SearchClick();
      {
        std::ofstream out(hugeFile, std::ios::binary | std::ios::app);
        out << term << "\tobrovsky preklad\r\n";
      }
      const std::string copy = file + ".new";
      std::filesystem::copy_file(hugeFile, copy, std::filesystem::copy_options::overwrite_existing);
      RunUntil([] { return false; }, 100);
      const long rssBefore = RssKb();
      std::filesystem::rename(copy, file);
      const Clock::time_point written = Clock::now();
      ticker.Reset();
      if (!RunUntil([&] { return !window.Found().empty(); }, 600000)) {
        std::fprintf(stderr, "bench_reload: huge round %d: the new line never showed\n", r);
        return 1;
      }
      window.TheList->viewport()->repaint();
      const Clock::time_point painted = Clock::now();
      RunUntil([] { return false; }, 50);
      std::printf(
          "huge %s: %ld entries (%jd bytes) in one section: last write to grid painted %.1f ms; "
          "longest gap between 10 ms ticks %.1f ms; RSS %ld -> %ld MiB\n",
          r == 0 ? "file appearing" : "file rewritten", hugeEntries,
          static_cast<intmax_t>(std::filesystem::file_size(file)), Ms(written, painted),
          ticker.Longest, rssBefore / 1024, RssKb() / 1024);
      std::fflush(stdout);
    }
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << original;
    }
    RunUntil([&] { return window.ReloadIdle(); }, 600000);
  }

  if (rewriteSeconds > 0) {
    // 100 rewrites a second: the quiet time is never reached, so nothing is reloaded until the
    // writing stops; memory must not grow meanwhile.
    RunUntil([&] { return window.ReloadIdle(); }, 60000);
    RunUntil([] { return false; }, 500);
    int resets = 0;
    QObject::connect(window.TheList->model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
    window.SetQueryText("zzrewrite");
    window.SearchClick();
    resets = 0;
    const long rssBefore = RssKb();
    QElapsedTimer clock;
    clock.start();
    int writes = 0;
    while (clock.elapsed() < rewriteSeconds * 1000) {
      {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << original << "zzrewrite\tprepis " << writes << "\r\n";
      }
      ++writes;
      RunUntil([] { return false; }, 10);
    }
    const long rssWriting = RssKb();
    const int resetsWhileWriting = resets;
    RunUntil([&] { return window.ReloadIdle() && !window.Found().empty(); }, 60000);
    RunUntil([] { return false; }, 500);
    std::printf(
        "rewrites: %d writes in %d s; reloads while writing %d, after %d; RSS before %ld KiB, "
        "at the end of the writing %ld KiB, after the reload %ld KiB\n",
        writes, rewriteSeconds, resetsWhileWriting, resets - resetsWhileWriting, rssBefore,
        rssWriting, RssKb());
    std::fflush(stdout);
  }

  // The anchor: GNU sort of the same file, from the same run.
  const std::string sortCommand = "LC_ALL=C sort '" + file + "' > /dev/null";
  std::vector<double> sorts;
  for (int r = 0; r < 3; ++r) {
    const Clock::time_point start = Clock::now();
    if (std::system(sortCommand.c_str()) != 0) break;
    sorts.push_back(Ms(start, Clock::now()));
  }
  std::sort(shown.begin(), shown.end());
  std::sort(gaps.begin(), gaps.end());
  std::sort(sorts.begin(), sorts.end());
  const double medianShown = shown[shown.size() / 2];
  std::printf(
      "median: last write to new result %.1f ms = 300 ms quiet + %.1f ms; longest "
      "frozen %.1f ms (worst %.1f ms)\n",
      medianShown, medianShown - 300, gaps[gaps.size() / 2], gaps.back());
  if (!sorts.empty())
    std::printf("anchor: LC_ALL=C sort of the file %.1f ms; reload work / sort = %.2f\n",
                sorts[sorts.size() / 2], (medianShown - 300) / sorts[sorts.size() / 2]);
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << original;
  }
  return 0;
}
