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

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ListService/ordering.h"
#include "bench/bench_support.h"
#include "glossary_files/glossary_files.h"
#include "reference/reference_ordering.h"

namespace {

namespace fs = std::filesystem;
using bench::TLoadedGlossary;
using bench::TLoadPhases;

std::unique_ptr<TLoadedGlossary> Load(const std::string& texts, TLoadPhases* phases) {
  auto loaded = std::make_unique<TLoadedGlossary>();
  bench::LoadGlossary(texts, *loaded, phases);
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
      const std::unique_ptr<TLoadedGlossary> loaded = Load(texts, nullptr);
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

void BM_Load(benchmark::State& state, const std::string& texts) {
  TLoadPhases sum;
  size_t read = 0, kept = 0, master = 0;
  for (auto _ : state) {
    TLoadPhases phases;
    std::unique_ptr<TLoadedGlossary> loaded = Load(texts, &phases);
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
    benchmark::DoNotOptimize(list.Items.TextData());
    state.PauseTiming();
    list = {};
    state.ResumeTiming();
  }
  state.counters["entries"] = static_cast<double>(section.Items.size());
}

}  // namespace

int main(int argc, char** argv) {
  const bool isShort = bench::TakeFlag(argc, argv, "--short");
  bench::TGeneratedGlossary generated;
  const std::string texts = bench::StartBenchmark(argc, argv, "bench_load", isShort,
                                                  bench::TakeTextsFolder(argc, argv), generated);
  if (texts.empty()) return 1;

  const uintmax_t filesBytes = FilesSize(texts);
  const TRss rss = LoadRss(texts);

  // One section in file order, cut to the size of the comparison.
  const size_t referenceSize = isShort ? 1000 : 20000;
  TTLlist section;
  {
    TTLarray lists;
    ReadLines(lists, texts + "Files.list", -1);
    if (lists.empty()) {
      std::fprintf(stderr, "bench_load: no sections in %sFiles.list\n", texts.c_str());
      return 1;
    }
    ReadLines(lists, SectionFilePath(texts, lists[0].FileName), 0);
    section = lists[0];
    if (section.Items.size() > referenceSize) section.Items.resize(referenceSize);
  }

  const int repetitions = isShort ? 1 : 7;
  benchmark::RegisterBenchmark("Load", BM_Load, texts)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(repetitions);
  benchmark::RegisterBenchmark("SortList", BM_SortSection<SortList>, section)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(isShort ? 1 : 20)
      ->Repetitions(isShort ? 1 : 3);
  benchmark::RegisterBenchmark("ReferenceSortList", BM_SortSection<reference::SortList>, section)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(isShort ? 1 : 3);

  bench::TMedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double mb = 1024.0 * 1024.0;
  const double load = reporter.Median("Load");
  const double ours = reporter.Median("SortList");
  const double literal = reporter.Median("ReferenceSortList");
  std::printf("\ncores (nproc): %ld\n", sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("files: %.1f MB in %s\n", static_cast<double>(filesBytes) / mb, texts.c_str());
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
  return 0;
}
