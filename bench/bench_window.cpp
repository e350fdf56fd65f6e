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
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "MainU/tmf.h"
#include "platform/clipboard_viewer_chain.h"
#include "platform/qt_app_services.h"
#include "platform/qt_clipboard.h"

#ifndef TRELVANA_GENERATOR
#error "TRELVANA_GENERATOR must name the generate_glossary program"
#endif

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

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
  const std::string arg = "--startup-child=" + folder;
  char* argv[] = {const_cast<char*>(self), const_cast<char*>(arg.c_str()), nullptr};
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int err = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string line;
  char c = 0;
  while (err == 0 && read(fds[0], &c, 1) == 1 && c != '\n') line += c;
  out.SpawnToEnabledMs = MsSince(start);
  close(fds[0]);
  if (err != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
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

std::string Generate(const std::string& folder, size_t entries, size_t sections) {
  const std::string texts = folder + "Texts";
  const std::string command = std::string("'") + TRELVANA_GENERATOR + "' '" + texts + "' " +
                              std::to_string(entries) + " " + std::to_string(sections) + " 1";
  if (std::system(command.c_str()) != 0 || !fs::exists(texts + "/Files.list")) {
    std::fprintf(stderr, "bench_window: generator failed: %s\n", command.c_str());
    std::exit(1);
  }
  return folder;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  bool isShort = false;
  std::string folder;
  int out = 1;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg.rfind("--startup-child=", 0) == 0) {
      int childArgc = 1;
      return RunStartupChild(childArgc, argv, arg.substr(16));
    }
    if (arg == "--short")
      isShort = true;
    else if (arg.rfind("--folder=", 0) == 0)
      folder = arg.substr(9);
    else
      argv[out++] = argv[k];
  }
  argc = out;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  std::string tempRoot;
  if (folder.empty()) {
    std::string pattern = (fs::temp_directory_path() / "bench_window_XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::perror("bench_window: mkdtemp");
      return 1;
    }
    tempRoot = pattern;
    folder = isShort ? Generate(tempRoot + "/", 20000, 4) : Generate(tempRoot + "/", 1000000, 20);
  }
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
  benchmark::RunSpecifiedBenchmarks();

  std::printf(
      "\ncores (nproc): %ld; %zu master entries\n"
      "process start to enabled window listing %d rows: median %.0f ms (in the process from "
      "main: %.0f ms; target 1500 ms)\n"
      "Enter to grid: see EnterToGrid/* above (target 30 ms; empty query = all rows)\n",
      sysconf(_SC_NPROCESSORS_ONLN), entries, startupRows, Median(spawnToEnabled), Median(inChild));

  if (!tempRoot.empty()) {
    std::error_code ignored;
    fs::remove_all(tempRoot, ignored);
  }
  return 0;
}
