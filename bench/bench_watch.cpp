// The file watch over a folder of many section files, as a Files.list of that many sections
// gives it: the time to set the watch, and the longest gap between the ticks of a 10 ms timer
// after a new file appears in the folder (the window's GUI thread rescans then). Figures for
// two sizes ten times apart: a rescan linear in the number of files gives ten times the time.
//
//   bench_watch [--short] [--files=N]
//
// --files=N: the larger size (100,000 unless given; --short: 5,000), the smaller is N / 10.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "platform/file_watch.h"

namespace {

namespace fs = std::filesystem;
using bench::Clock;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

void RunFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct TFigures {
  double SetMs = 0, GapMs = 0;
};

// `n` section files in a fresh folder, watched; then one new file in that folder.
TFigures Measure(const fs::path& root, size_t n) {
  const fs::path texts = root / std::to_string(n);
  fs::create_directories(texts);
  std::vector<std::string> files{(texts / "Files.list").string()};
  for (size_t i = 0; i < n; ++i) {
    std::string name = std::to_string(i);
    name += ".txt";
    files.push_back((texts / name).string());
    std::ofstream(files.back()) << "term\ttranslation\r\n";
  }
  TFigures out;
  TFileWatch watch(300);
  const Clock::time_point set = Clock::now();
  watch.SetPaths(files, {root.string(), texts.string()});
  out.SetMs = Ms(set, Clock::now());
  RunFor(200);

  Clock::time_point lastTick = Clock::now();
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const Clock::time_point now = Clock::now();
    out.GapMs = std::max(out.GapMs, Ms(lastTick, now));
    lastTick = now;
  });
  ticker.start(10);
  RunFor(100);
  out.GapMs = 0;
  std::ofstream(texts / "new.txt") << "new\tnové\r\n";
  RunFor(1000);
  fs::remove_all(texts);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const bool isShort = bench::TakeFlag(argc, argv, "--short");
  const size_t large = std::strtoul(
      bench::TakeValue(argc, argv, "--files=", isShort ? "5000" : "100000").c_str(), nullptr, 10);
  int qtArgc = 1;
  QCoreApplication app(qtArgc, argv);
  const fs::path root = fs::temp_directory_path() / ("bench_watch-" + std::to_string(::getpid()));
  fs::create_directories(root);
  const TFigures small = Measure(root, large / 10);
  const TFigures big = Measure(root, large);
  fs::remove_all(root);
  std::printf(
      "bench_watch: %zu files: watch set in %.1f ms, longest gap after a new file %.1f ms\n",
      large / 10, small.SetMs, small.GapMs);
  std::printf(
      "bench_watch: %zu files: watch set in %.1f ms, longest gap after a new file %.1f ms\n", large,
      big.SetMs, big.GapMs);
  std::printf("bench_watch: ten times the files, %.1f times the gap (10 ticks = 10 ms apart)\n",
              big.GapMs / std::max(small.GapMs, 0.001));
  return 0;
}
