// Searches over a generated glossary as the search box runs them: contains mode with one word
// and with three, a frequent word, prefix mode, the empty query and a query of 10,000 words;
// the literal steps (a full copy of the master list, then filter and exact matches) beside
// them; and the whole-process time of LC_ALL=C grep -c -i -F for the one word over the same
// files. Each figure is the median of repeated runs.
//
//   bench_search [--short] [--texts=DIR] [--word=W] [Google Benchmark flags]
//
// DIR (or TRELVANA_BENCH_TEXTS) is a Texts folder holding Files.list. Without one, a glossary
// of 1,000,000 entries in 20 sections (--short: 20,000 in 4) is generated into a temporary
// folder by generate_glossary and removed afterwards.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ListService/ordering.h"
#include "glossary_files/glossary_files.h"
#include "reference/reference_search.h"
#include "search/search.h"

#ifndef TRELVANA_GENERATOR
#error "TRELVANA_GENERATOR must name the generate_glossary program"
#endif

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct TSetup {
  bool Short = false;
  std::string Texts;     // ends with "/"
  std::string TempRoot;  // generated here, removed at the end; empty when given
  std::string Word = "sword";
};

// The glossary as the main window holds it after start-up, with the search index.
struct TGlossary {
  TTLarray Lists;
  TMaster Master;
  TSearchIndex Index;
  std::vector<std::string> Files;  // the section files, for grep
};

std::unique_ptr<TGlossary> Load(const std::string& texts) {
  auto g = std::make_unique<TGlossary>();
  ReadLines(g->Lists, texts + "Files.list", -1);
  for (size_t j = 0; j < g->Lists.size(); ++j) {
    g->Files.push_back(SectionFilePath(texts, g->Lists[j].FileName));
    ReadLines(g->Lists, g->Files.back(), static_cast<int>(j));
    SortList(g->Lists[j]);
    g->Index.AddSection(j, g->Lists[j]);
  }
  g->Master = BuildMaster(g->Lists, std::vector<bool>(g->Lists.size(), true));
  g->Index.SetMaster(g->Master);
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
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env = {"LC_ALL=C"};
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "LC_ALL=", 7) != 0) env.emplace_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  const Clock::time_point start = Clock::now();
  pid_t pid = 0;
  const int err = posix_spawnp(&pid, "grep", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buffer[4096];
  for (ssize_t n; err == 0 && (n = read(fds[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  if (err != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  seconds = std::chrono::duration<double>(Clock::now() - start).count();
  lines = 0;
  for (size_t at = out.find(':'); at != std::string::npos; at = out.find(':', at + 1))
    lines += std::strtol(out.c_str() + at + 1, nullptr, 10);
  return WIFEXITED(status) && WEXITSTATUS(status) <= 1;  // 1: no line matched
}

void BM_Grep(benchmark::State& state, const TGlossary* g, std::string word) {
  std::vector<std::string> args = {"grep", "-c", "-i", "-F", word};
  args.insert(args.end(), g->Files.begin(), g->Files.end());
  long lines = 0;
  for (auto _ : state) {
    double seconds = 0;
    if (!RunGrep(args, seconds, lines)) {
      state.SkipWithError("grep could not be run");
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["lines"] = static_cast<double>(lines);
}

// Keeps the median aggregate of every benchmark for the summary.
class TMedianReporter : public benchmark::ConsoleReporter {
 public:
  TMedianReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      if ((single || run.aggregate_name == "median") && !run.error_occurred && run.iterations > 0)
        Medians[run.run_name.function_name] =
            run.real_accumulated_time / static_cast<double>(run.iterations);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // Median seconds of the named benchmark; 0 when it did not run.
  double Median(const std::string& name) const {
    const auto it = Medians.find(name);
    return it == Medians.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> Medians;
};

// Runs the generator; the Texts folder is the output folder or its Texts subfolder.
std::string Generate(const std::string& root, size_t entries, size_t sections) {
  const std::string command = std::string("'") + TRELVANA_GENERATOR + "' '" + root + "' " +
                              std::to_string(entries) + " " + std::to_string(sections) + " 1";
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "bench_search: generator failed: %s\n", command.c_str());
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
    else if (arg.rfind("--word=", 0) == 0)
      setup.Word = arg.substr(7);
    else
      argv[out++] = argv[k];
  }
  argc = out;
  if (setup.Texts.empty())
    if (const char* env = std::getenv("TRELVANA_BENCH_TEXTS")) setup.Texts = env;
  if (!setup.Texts.empty() && setup.Texts.back() != '/') setup.Texts += '/';
  return setup;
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
  TSetup setup = ParseArgs(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  if (setup.Texts.empty()) {
    std::string pattern = (fs::temp_directory_path() / "bench_search_XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
      std::perror("bench_search: mkdtemp");
      return 1;
    }
    setup.TempRoot = pattern;
    setup.Texts = setup.Short ? Generate(pattern, 20000, 4) : Generate(pattern, 1000000, 20);
  }
  std::unique_ptr<TGlossary> g;
  try {
    g = Load(setup.Texts);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_search: %s: %s\n", setup.Texts.c_str(), error.what());
    return 1;
  }
  const TA4S masterCopy = g->Master.ToItems();

  const SearchOptions contains{true, true, true};
  const SearchOptions prefix{true, true, false};
  const int reps = setup.Short ? 1 : 15;
  auto fast = [&](const char* name, const std::string& query, SearchOptions options) {
    benchmark::internal::Benchmark* b =
        benchmark::RegisterBenchmark(name, BM_Search, g.get(), query, options)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(reps)
            ->ReportAggregatesOnly(!setup.Short);
    if (setup.Short)
      b->Iterations(1);
    else
      b->MinTime(0.2);
  };
  const std::string threeWords = "rusty " + setup.Word + " of";
  fast("Contains1", setup.Word, contains);
  fast("Contains3", threeWords, contains);
  fast("ContainsFrequent", "the", contains);
  fast("Prefix", "rusty", prefix);
  fast("Empty", "", contains);
  fast("Words10000", ManyWords(), contains);
  fast("RareWords10000", ManyRareWords(), contains);
  benchmark::RegisterBenchmark("Grep1", BM_Grep, g.get(), setup.Word)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime()
      ->Iterations(setup.Short ? 1 : 3)
      ->Repetitions(setup.Short ? 1 : 15)
      ->ReportAggregatesOnly(!setup.Short);
  benchmark::RegisterBenchmark("ReferenceContains1", BM_ReferenceSearch, &masterCopy, setup.Word,
                               contains)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->Repetitions(setup.Short ? 1 : 3)
      ->ReportAggregatesOnly(!setup.Short);

  TMedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  auto ms = [&](const char* name) { return 1000 * reporter.Median(name); };
  std::printf("\ncores (nproc): %ld; %zu entries in %zu sections, %s\n",
              sysconf(_SC_NPROCESSORS_ONLN), g->Master.size(), g->Lists.size(),
              setup.Texts.c_str());
  std::printf(
      "medians: contains '%s' %.2f ms, '%s' %.2f ms, prefix 'rusty' %.2f ms, "
      "empty %.2f ms, 10,000 words %.1f ms / %.1f ms (rare)\n",
      setup.Word.c_str(), ms("Contains1"), threeWords.c_str(), ms("Contains3"), ms("Prefix"),
      ms("Empty"), ms("Words10000"), ms("RareWords10000"));
  if (ms("Grep1") > 0)
    std::printf("LC_ALL=C grep -c -i -F %s over the same files: %.2f ms; search / grep = %.2f\n",
                setup.Word.c_str(), ms("Grep1"), ms("Contains1") / ms("Grep1"));
  if (ms("ReferenceContains1") > 0)
    std::printf("literal steps for '%s': %.1f ms (%.0fx the search)\n", setup.Word.c_str(),
                ms("ReferenceContains1"), ms("ReferenceContains1") / ms("Contains1"));

  benchmark::Shutdown();
  if (!setup.TempRoot.empty()) fs::remove_all(setup.TempRoot);
  return 0;
}
