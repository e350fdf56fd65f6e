// Start-up load of a generated glossary: read every file, order every section, build the
// master list. Also times the literal selection sort beside SortList on one section, and
// measures the peak resident memory of one load against the total size of the files.
//
//   bench_load [--short] [--texts=DIR] [Google Benchmark flags]
//
// DIR (or TRELVANA_BENCH_TEXTS) is a Texts folder holding Files.list. Without one, a glossary
// of 1,000,000 entries in 20 sections (--short: 20,000 in 4) is generated into a temporary
// folder by generate_glossary and removed afterwards.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ListService/ordering.h"
#include "glossary_files/glossary_files.h"
#include "reference/reference_ordering.h"

#ifndef TRELVANA_GENERATOR
#error "TRELVANA_GENERATOR must name the generate_glossary program"
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct TSetup {
  bool Short = false;
  std::string Texts;     // ends with "/"
  std::string TempRoot;  // generated here, removed at the end; empty when given
  size_t ReferenceSize = 20000;
};

struct TLoaded {
  TTLarray Lists;
  TMaster Master;
};

struct TPhases {
  double Read = 0, Order = 0, Build = 0;
};

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// What the start-up sequence does with the glossary, without the window: the list, then each
// section's file followed by its ordering, then the master list of all sections.
std::unique_ptr<TLoaded> Load(const std::string& texts, TPhases* phases) {
  auto loaded = std::make_unique<TLoaded>();
  TTLarray& lists = loaded->Lists;
  ReadLines(lists, texts + "Files.list", -1);
  double read = 0, order = 0;
  for (size_t j = 0; j < lists.size(); ++j) {
    const Clock::time_point t0 = Clock::now();
    ReadLines(lists, SectionFilePath(texts, lists[j].FileName), static_cast<int>(j));
    const Clock::time_point t1 = Clock::now();
    SortList(lists[j]);
    read += Seconds(t0, t1);
    order += Seconds(t1, Clock::now());
  }
  const Clock::time_point t2 = Clock::now();
  loaded->Master = BuildMaster(lists, std::vector<bool>(lists.size(), true));
  if (phases) *phases = {read, order, Seconds(t2, Clock::now())};
  return loaded;
}

uintmax_t FilesSize(const std::string& texts) {
  TTLarray lists;
  ReadLines(lists, texts + "Files.list", -1);
  uintmax_t total = fs::file_size(texts + "Files.list");
  for (const TTLlist& list : lists) total += fs::file_size(SectionFilePath(texts, list.FileName));
  return total;
}

long CurrentRssKb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One load in a child process, so that neither the benchmark runs nor earlier loads count:
// Resident memory in kB before the load, held after it, and at its peak.
struct TRss {
  long Before = 0, Held = 0, Peak = 0;
};

TRss LoadRss(const std::string& texts) {
  int fds[2];
  TRss rss;
  if (pipe(fds) != 0) return rss;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    rss.Before = CurrentRssKb();
    {
      const std::unique_ptr<TLoaded> loaded = Load(texts, nullptr);
      benchmark::DoNotOptimize(loaded->Master.size());
      rss.Held = CurrentRssKb();
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      rss.Peak = usage.ru_maxrss;
    }
    const bool ok = write(fds[1], &rss, sizeof rss) == sizeof rss;
    _exit(ok ? 0 : 1);
  }
  close(fds[1]);
  if (pid < 0 || read(fds[0], &rss, sizeof rss) != sizeof rss) rss = {};
  close(fds[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return rss;
}

// Collects the time of every run by benchmark, beside the usual console output.
class TCollectingReporter : public benchmark::ConsoleReporter {
 public:
  TCollectingReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
        Times[run.run_name.function_name].push_back(run.real_accumulated_time /
                                                    static_cast<double>(run.iterations));
    ConsoleReporter::ReportRuns(runs);
  }

  double Median(const std::string& name) const {
    const auto it = Times.find(name);
    if (it == Times.end() || it->second.empty()) return 0;
    std::vector<double> t = it->second;
    std::sort(t.begin(), t.end());
    const size_t n = t.size();
    return n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
  }

 private:
  std::map<std::string, std::vector<double>> Times;
};

void BM_Load(benchmark::State& state, const std::string& texts) {
  TPhases sum;
  size_t read = 0, kept = 0, master = 0;
  for (auto _ : state) {
    TPhases phases;
    std::unique_ptr<TLoaded> loaded = Load(texts, &phases);
    sum.Read += phases.Read;
    sum.Order += phases.Order;
    sum.Build += phases.Build;
    master = loaded->Master.size();
    kept = 0;
    for (const TTLlist& list : loaded->Lists) kept += list.Items.size();
    // Lists and Master live for the whole run of the program; freeing them is no part of it.
    state.PauseTiming();
    loaded.reset();
    state.ResumeTiming();
  }
  {
    TTLarray lists;
    ReadLines(lists, texts + "Files.list", -1);
    for (size_t j = 0; j < lists.size(); ++j) {
      ReadLines(lists, SectionFilePath(texts, lists[j].FileName), static_cast<int>(j));
      read += lists[j].Items.size();
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["read_ms"] = 1000 * sum.Read / n;
  state.counters["order_ms"] = 1000 * sum.Order / n;
  state.counters["build_ms"] = 1000 * sum.Build / n;
  state.counters["lines"] = static_cast<double>(read);
  state.counters["kept"] = static_cast<double>(kept);
  state.counters["master"] = static_cast<double>(master);
}

template <void (*Sort)(TTLlist&)>
void BM_SortSection(benchmark::State& state, const TTLlist& section) {
  for (auto _ : state) {
    state.PauseTiming();
    TTLlist list = section;
    state.ResumeTiming();
    Sort(list);
    benchmark::DoNotOptimize(list.Items.data());
    state.PauseTiming();
    list = {};
    state.ResumeTiming();
  }
  state.counters["entries"] = static_cast<double>(section.Items.size());
}

// Runs the generator; the Texts folder is the output folder or its Texts subfolder.
std::string Generate(const std::string& root, size_t entries, size_t sections) {
  const std::string command = std::string("'") + TRELVANA_GENERATOR + "' '" + root + "' " +
                              std::to_string(entries) + " " + std::to_string(sections) + " 1";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "bench_load: generator failed: %s\n", command.c_str());
    std::exit(1);
  }
  return fs::exists(root + "/Files.list") ? root + "/" : root + "/Texts/";
}

TSetup ParseArgs(int& argc, char** argv) {
  TSetup setup;
  int out = 1;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--short")
      setup.Short = true;
    else if (arg.rfind("--texts=", 0) == 0)
      setup.Texts = arg.substr(8);
    else
      argv[out++] = argv[k];
  }
  argc = out;
  if (setup.Texts.empty())
    if (const char* env = std::getenv("TRELVANA_BENCH_TEXTS")) setup.Texts = env;
  if (!setup.Texts.empty() && setup.Texts.back() != '/') setup.Texts += '/';
  if (setup.Short) setup.ReferenceSize = 1000;
  return setup;
}

}  // namespace

int main(int argc, char** argv) {
  TSetup setup = ParseArgs(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  if (setup.Texts.empty()) {
    std::string pattern = (fs::temp_directory_path() / "bench_load_XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::perror("bench_load: mkdtemp");
      return 1;
    }
    setup.TempRoot = pattern;
    setup.Texts = setup.Short ? Generate(pattern, 20000, 4) : Generate(pattern, 1000000, 20);
  }

  const uintmax_t filesBytes = FilesSize(setup.Texts);
  const TRss rss = LoadRss(setup.Texts);

  // One section in file order, cut to the size of the comparison.
  TTLlist section;
  {
    TTLarray lists;
    ReadLines(lists, setup.Texts + "Files.list", -1);
    if (lists.empty()) {
      std::fprintf(stderr, "bench_load: no sections in %sFiles.list\n", setup.Texts.c_str());
      return 1;
    }
    ReadLines(lists, SectionFilePath(setup.Texts, lists[0].FileName), 0);
    section = lists[0];
    if (section.Items.size() > setup.ReferenceSize) section.Items.resize(setup.ReferenceSize);
  }

  const int repetitions = setup.Short ? 1 : 7;
  benchmark::RegisterBenchmark("Load", BM_Load, setup.Texts)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(repetitions);
  benchmark::RegisterBenchmark("SortList", BM_SortSection<SortList>, section)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(setup.Short ? 1 : 20)
      ->Repetitions(setup.Short ? 1 : 3);
  benchmark::RegisterBenchmark("ReferenceSortList", BM_SortSection<reference::SortList>, section)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(setup.Short ? 1 : 3);

  TCollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  const double mb = 1024.0 * 1024.0;
  const double load = reporter.Median("Load");
  const double ours = reporter.Median("SortList");
  const double literal = reporter.Median("ReferenceSortList");
  std::printf("\ncores (nproc): %ld\n", sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("files: %.1f MB in %s\n", static_cast<double>(filesBytes) / mb, setup.Texts.c_str());
  if (load > 0) std::printf("load (read + order + master), median: %.3f s\n", load);
  if (ours > 0 && literal > 0)
    std::printf("SortList on %zu entries: %.2f ms, literal selection sort: %.1f ms, ratio %.0fx\n",
                section.Items.size(), ours * 1000, literal * 1000, literal / ours);
  if (rss.Peak > 0 && filesBytes > 0)
    std::printf(
        "peak RSS of one load: %.1f MB, %.2fx the files (%.1f MB before loading, %.1f MB "
        "held after it)\n",
        static_cast<double>(rss.Peak) / 1024,
        static_cast<double>(rss.Peak) * 1024 / static_cast<double>(filesBytes),
        static_cast<double>(rss.Before) / 1024, static_cast<double>(rss.Held) / 1024);

  benchmark::Shutdown();
  if (!setup.TempRoot.empty()) fs::remove_all(setup.TempRoot);
  return 0;
}
