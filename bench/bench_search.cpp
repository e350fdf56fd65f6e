// Searches over a generated glossary as the search box runs them: contains mode with one word
// and with three, a frequent word, prefix mode, the empty query and a query of 10,000 words;
// the literal steps (a full copy of the master list, then filter and exact matches) beside
// them; and the whole-process time of LC_ALL=C grep -c -i -F and of rg (ripgrep) -c -i -F for
// the one word over the same files. Each figure is the median of repeated runs.
//
//   bench_search [--short] [--texts=DIR] [--word=W] [Google Benchmark flags]
//
// DIR (or TRELVANA_BENCH_TEXTS) is a Texts folder holding Files.list. Without one, a glossary
// of 1,000,000 entries in 20 sections (--short: 20,000 in 4) is generated into a temporary
// folder by generate_glossary and removed afterwards.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "ListService/ordering.h"
#include "bench/bench_support.h"
#include "glossary_files/glossary_files.h"
#include "reference/reference_search.h"
#include "search/search.h"

extern char** environ;

namespace {

// The glossary as the main window holds it after start-up, with the search index.
struct TGlossary {
  bench::TLoadedGlossary Data;
  TSearchIndex Index;
  std::vector<std::string> Files;  // the section files, for grep
};

std::unique_ptr<TGlossary> Load(const std::string& texts) {
  auto g = std::make_unique<TGlossary>();
  bench::LoadGlossary(texts, g->Data);
  for (size_t j = 0; j < g->Data.Lists.size(); ++j) {
    g->Files.push_back(SectionFilePath(texts, g->Data.Lists[j].FileName));
    g->Index.AddSection(j, g->Data.Lists[j]);
  }
  g->Index.SetMaster(g->Data.Master);
  return g;
}

void BM_Search(benchmark::State& state, const TGlossary* g, std::string query,
               SearchOptions options) {
  size_t found = 0, exact = 0;
  for (auto _ : state) {
    const TSearchResult r = g->Index.Search(query, options);
    found = r.Found.size();
    exact = r.Exact.size();
    benchmark::DoNotOptimize(r.Found.data());
  }
  state.counters["found"] = static_cast<double>(found);
  state.counters["exact"] = static_cast<double>(exact);
}

// The literal steps on a copy of the master list, as the baseline.
void BM_ReferenceSearch(benchmark::State& state, const TA4S* master, std::string query,
                        SearchOptions options) {
  size_t found = 0;
  for (auto _ : state) {
    reference::TSearchOutcome r = reference::Search(*master, query, options);
    found = r.Found.size();
    state.PauseTiming();  // freeing the copy is no part of the search
    r = {};
    state.ResumeTiming();
  }
  state.counters["found"] = static_cast<double>(found);
}

// One run of grep from spawn to exit, its output read through a pipe (given /dev/null, GNU
// grep stops at the first match); `lines` gets the sum of its counts. False when it failed.
bool RunGrep(const std::vector<std::string>& args, double& seconds, long& lines) {
  std::vector<std::string> env = {"LC_ALL=C"};
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "LC_ALL=", 7) != 0) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  bench::TChild child;
  if (!bench::SpawnWithPipe(args, envp.data(), child)) return false;
  std::string out;
  char buffer[4096];
  for (ssize_t n; (n = read(child.Out, buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<size_t>(n));
  close(child.Out);
  int status = 0;
  waitpid(child.Pid, &status, 0);
  seconds = bench::Seconds(child.Started, bench::Clock::now());
  lines = 0;
  for (size_t at = out.find(':'); at != std::string::npos; at = out.find(':', at + 1))
    lines += std::strtol(out.c_str() + at + 1, nullptr, 10);
  return WIFEXITED(status) && WEXITSTATUS(status) <= 1;  // 1: no line matched
}

// `tool` is grep or rg (ripgrep), the tools a user would reach for instead.
void BM_Grep(benchmark::State& state, const TGlossary* g, std::string tool, std::string word) {
  std::vector<std::string> args = {tool, "-H", "-c", "-i", "-F", word};
  args.insert(args.end(), g->Files.begin(), g->Files.end());
  long lines = 0;
  for (auto _ : state) {
    double seconds = 0;
    if (!RunGrep(args, seconds, lines)) {
      state.SkipWithError((tool + " could not be run").c_str());
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["lines"] = static_cast<double>(lines);
}

// 10,000 words, each of which occurs in the glossary: the vocabulary's common words over and
// over, so that every term the longest word leaves is tested for many of them.
std::string ManyWords() {
  static const char* const common[] = {"sword",  "of", "the", "fire", "rusty", "find", "iron",
                                       "dragon", "ma", "e",   "ring", "magic", "st",   "o"};
  std::string query;
  for (size_t k = 0; k < 10000; ++k) {
    if (k > 0) query += ' ';
    query += common[k % std::size(common)];
  }
  return query;
}

// 10,000 different words that occur nowhere.
std::string ManyRareWords() {
  std::string query;
  for (size_t k = 0; k < 10000; ++k) {
    if (k > 0) query += ' ';
    query.append("q").append(std::to_string(k * 7919 % 100000)).append("x");
  }
  return query;
}

}  // namespace

int main(int argc, char** argv) {
  const bool isShort = bench::TakeFlag(argc, argv, "--short");
  std::string given = bench::TakeTextsFolder(argc, argv);
  const std::string word = bench::TakeValue(argc, argv, "--word=", "sword");
  bench::TGeneratedGlossary generated;
  const std::string texts =
      bench::StartBenchmark(argc, argv, "bench_search", isShort, std::move(given), generated);
  if (texts.empty()) return 1;
  std::unique_ptr<TGlossary> g;
  try {
    g = Load(texts);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_search: %s: %s\n", texts.c_str(), error.what());
    return 1;
  }
  const TA4S masterCopy = g->Data.Master.ToItems();

  const SearchOptions contains{true, true, true};
  const SearchOptions prefix{true, true, false};
  const int reps = isShort ? 1 : 15;
  auto fast = [&](const char* name, const std::string& query, SearchOptions options) {
    benchmark::internal::Benchmark* b =
        benchmark::RegisterBenchmark(name, BM_Search, g.get(), query, options)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(reps)
            ->ReportAggregatesOnly(!isShort);
    if (isShort)
      b->Iterations(1);
    else
      b->MinTime(0.2);
  };
  const std::string threeWords = "rusty " + word + " of";
  fast("Contains1", word, contains);
  fast("Contains3", threeWords, contains);
  fast("ContainsFrequent", "the", contains);
  fast("Prefix", "rusty", prefix);
  fast("Empty", "", contains);
  fast("Words10000", ManyWords(), contains);
  fast("RareWords10000", ManyRareWords(), contains);
  // The tools run in turn within each repetition's place in the list, so both meet the same
  // state of the machine.
  for (const char* tool : {"grep", "rg"})
    benchmark::RegisterBenchmark(tool == std::string("rg") ? "Rg1" : "Grep1", BM_Grep, g.get(),
                                 tool, word)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(isShort ? 1 : 3)
        ->Repetitions(isShort ? 1 : 15)
        ->ReportAggregatesOnly(!isShort);
  benchmark::RegisterBenchmark("ReferenceContains1", BM_ReferenceSearch, &masterCopy, word,
                               contains)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(isShort ? 1 : 3)
      ->ReportAggregatesOnly(!isShort);

  bench::TMedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  auto ms = [&](const char* name) { return 1000 * reporter.Median(name); };
  std::printf("\ncores (nproc): %ld; %zu entries in %zu sections, %s\n",
              sysconf(_SC_NPROCESSORS_ONLN), g->Data.Master.size(), g->Data.Lists.size(),
              texts.c_str());
  std::printf(
      "medians: contains one word '%s' %.2f ms, three words '%s' %.2f ms, prefix 'rusty' "
      "%.2f ms, empty query %.2f ms, 10,000 words %.1f ms / %.1f ms (rare)\n",
      word.c_str(), ms("Contains1"), threeWords.c_str(), ms("Contains3"), ms("Prefix"), ms("Empty"),
      ms("Words10000"), ms("RareWords10000"));
  if (ms("Grep1") > 0)
    std::printf("LC_ALL=C grep -c -i -F %s over the same files: %.2f ms; search / grep = %.2f\n",
                word.c_str(), ms("Grep1"), ms("Contains1") / ms("Grep1"));
  if (ms("Rg1") > 0)
    std::printf("rg -c -i -F %s over the same files: %.2f ms; search / rg = %.2f\n", word.c_str(),
                ms("Rg1"), ms("Contains1") / ms("Rg1"));
  if (ms("ReferenceContains1") > 0)
    std::printf("literal steps for '%s': %.1f ms (%.0fx the search)\n", word.c_str(),
                ms("ReferenceContains1"), ms("ReferenceContains1") / ms("Contains1"));

  benchmark::Shutdown();
  return 0;
}
