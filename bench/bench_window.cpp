// The main window at a million entries: the time from process start to the enabled window
// listing every entry (a child process of this program runs the window and reports when the
// first painted enabled window is there), a search from Enter in the search box to the grid
// repainted with its result, the empty query listing every row, and a page of scrolling.
//
//   bench_window [--short] [--folder=DIR] [Google Benchmark flags]
//
// DIR is a program folder holding Texts/Files.list. Without one, 1,000,000 entries in 20
// sections (--short: 20,000 in 4) are generated into a temporary folder by generate_glossary
// and removed afterwards. The window runs under QT_QPA_PLATFORM=offscreen unless another
// platform is set.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "MainU/tmf.h"
#include "bench/bench_support.h"
#include "platform/clipboard_viewer_chain.h"
#include "platform/qt_app_services.h"
#include "platform/qt_clipboard.h"

extern char** environ;

namespace {

using bench::Clock;

const Clock::time_point kMainStart = Clock::now();

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The window with the program's own services, over `folder`, its settings file in a scratch
// place so the folder's own is never written.
struct TRunningWindow {
  explicit TRunningWindow(const std::string& folder)
      : Chain(Clipboard),
        Services(Clipboard, Chain),
        Window(folder, Services, folder + "bench.ini") {}
  TQtClipboard Clipboard;
  TClipboardViewerChain Chain;
  TQtAppServices Services;
  TMF Window;
};

// Child mode: run the window until it is enabled and painted, print one line, end at once.
int RunStartupChild(int argc, char** argv, const std::string& folder) {
  QApplication app(argc, argv);
  TRunningWindow running(folder);
  TMF& window = running.Window;
  const double constructed = MsSince(kMainStart);
  auto report = [&] {
    window.repaint();
    std::printf("ENABLED rows=%d constructed_ms=%.1f enabled_ms=%.1f\n",
                window.TheList->model()->rowCount(), constructed, MsSince(kMainStart));
    std::fflush(stdout);
    std::_Exit(0);
  };
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (window.isEnabled()) report();
  });
  poll.start(0);
  window.show();
  return QApplication::exec();
}

struct TStartup {
  double SpawnToEnabledMs = 0;
  double InChildMs = 0;
  int Rows = 0;
};

// Spawns this program in child mode and times it from spawn to its report.
bool TimeStartup(const char* self, const std::string& folder, TStartup& out) {
  bench::TChild child;
  if (!bench::SpawnWithPipe({self, "--startup-child=" + folder}, environ, child)) return false;
  std::string line;
  char c = 0;
  while (read(child.Out, &c, 1) == 1 && c != '\n') line += c;
  out.SpawnToEnabledMs = MsSince(child.Started);
  close(child.Out);
  int status = 0;
  waitpid(child.Pid, &status, 0);
  return std::sscanf(line.c_str(), "ENABLED rows=%d constructed_ms=%*f enabled_ms=%lf", &out.Rows,
                     &out.InChildMs) == 2;
}

void PressEnter(TMF& window) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QCoreApplication::sendEvent(window.ForSearch, &press);
}

// From Enter in the box to the grid repainted with the result.
void BM_EnterToGrid(benchmark::State& state, TMF* window, std::string query) {
  window->SetQueryText(query);
  for (auto _ : state) {
    PressEnter(*window);
    window->TheList->viewport()->repaint();
  }
  state.counters["rows"] = window->TheList->model()->rowCount();
}

// One page down in the full list, repainted.
void BM_ScrollPage(benchmark::State& state, TMF* window) {
  window->SetQueryText({});
  PressEnter(*window);
  QScrollBar* bar = window->TheList->verticalScrollBar();
  bar->setValue(bar->maximum() / 2);
  int step = bar->pageStep();
  for (auto _ : state) {
    if (bar->value() + step > bar->maximum() || bar->value() - step < 0) step = -step;
    bar->setValue(bar->value() + step);
    window->TheList->viewport()->repaint();
  }
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg.rfind("--startup-child=", 0) == 0) {
      int childArgc = 1;
      return RunStartupChild(childArgc, argv, arg.substr(16));
    }
  }
  const bool isShort = bench::TakeFlag(argc, argv, "--short");
  bench::TGeneratedGlossary generated;
  std::string folder =
      bench::StartBenchmark(argc, argv, "bench_window", isShort,
                            bench::TakeValue(argc, argv, "--folder="), generated, true);
  if (folder.empty()) return 1;
  if (folder.back() != '/') folder += '/';

  // Start-up, each run a fresh process.
  std::vector<double> spawnToEnabled, inChild;
  int startupRows = 0;
  for (int run = 0; run < (isShort ? 1 : 5); ++run) {
    TStartup startup;
    if (!TimeStartup(argv[0], folder, startup)) {
      std::fprintf(stderr, "bench_window: the start-up child failed\n");
      return 1;
    }
    spawnToEnabled.push_back(startup.SpawnToEnabledMs);
    inChild.push_back(startup.InChildMs);
    startupRows = startup.Rows;
  }

  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  TRunningWindow running(folder);
  TMF& window = running.Window;
  window.show();
  while (!window.isEnabled()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  const size_t entries = window.Master.size();

  const int reps = isShort ? 1 : 9;
  auto add = [&](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(reps)->ReportAggregatesOnly(!isShort);
    if (isShort) b->Iterations(1);
  };
  add(benchmark::RegisterBenchmark("EnterToGrid/sword", BM_EnterToGrid, &window,
                                   std::string("sword")));
  add(benchmark::RegisterBenchmark("EnterToGrid/rusty_sword_of", BM_EnterToGrid, &window,
                                   std::string("rusty sword of")));
  add(benchmark::RegisterBenchmark("EnterToGrid/empty", BM_EnterToGrid, &window, std::string()));
  add(benchmark::RegisterBenchmark("ScrollPage", BM_ScrollPage, &window));
  bench::TMedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  auto ms = [&](const char* name) { return 1000 * reporter.Median(name); };
  std::printf(
      "\ncores (nproc): %ld; %zu master entries\n"
      "process start to enabled window listing %d rows: median %.0f ms (in the process from "
      "main: %.0f ms; target 1500 ms)\n"
      "Enter to grid repainted, medians: 'sword' %.2f ms, 'rusty sword of' %.2f ms (target "
      "30 ms); empty query listing all rows %.2f ms (target 30 ms)\n"
      "one page of scrolling in the full list, repainted: median %.2f ms\n",
      sysconf(_SC_NPROCESSORS_ONLN), entries, startupRows, bench::Median(spawnToEnabled),
      bench::Median(inChild), ms("EnterToGrid/sword"), ms("EnterToGrid/rusty_sword_of"),
      ms("EnterToGrid/empty"), ms("ScrollPage"));
  return 0;
}
