// bench_check: the term check of a generated translated file (100,000 strings; short mode
// 2,000) against the generated glossary (1,000,000 entries; short 20,000), with the Czech
// dictionary when it is installed. Times the index of the terms, the reading of the file and
// the check itself (a fresh stem cache each time), apart, after the glossary is loaded, and the
// file read and checked string by string as trelvana --check does; prints the memory after each
// step.
//   bench_check [--short] [--texts=DIR] [--file=PO] [--strings=N] [benchmark options]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "term_check/master_entries.h"
#include "term_check/term_check.h"
#include "term_check/term_checker.h"

#ifndef TRELVANA_TRANSLATED_GENERATOR
#error "TRELVANA_TRANSLATED_GENERATOR must be defined by the build"
#endif

namespace {

// The resident and peak memory now, in MiB, from /proc/self/status.
std::string Memory() {
  // The kernel writes these lines as a name, blanks, a number and "kB". stol skips the blanks
  // after the six characters of the name and stops at the unit, so "VmRSS:  204800 kB" gives
  // "VmRSS: 200 MiB ".
  std::ifstream status("/proc/self/status");
  std::string line, out;
  while (std::getline(status, line))
    if (line.starts_with("VmRSS:") || line.starts_with("VmHWM:"))
      out += line.substr(0, 6) + " " + std::to_string(std::stol(line.substr(6)) / 1024) + " MiB ";
  return out;
}

// Filled step by step in main, each member from the one before: Entries from Loaded.Master,
// Glossary from Entries. Members are destroyed in reverse order, so Glossary goes before Entries
// and Entries before Loaded; keep this order.
struct TState {
  bench::TLoadedGlossary Loaded;
  std::unique_ptr<TMasterEntries> Entries;
  std::unique_ptr<TTermGlossary> Glossary;
  TTranslatedFile File;
};

void BM_Check(benchmark::State& state, const TState* s) {
  long long findings = 0;
  for (auto _ : state) {
    // The result is freed at the end of each pass, so that time counts too. The counter below
    // shows the last pass, not a sum.
    const TCheckResult result = CheckStrings(*s->Glossary, s->File, {}, {});
    findings = result.Summary.Findings;
    benchmark::DoNotOptimize(findings);
  }
  state.counters["strings"] = static_cast<double>(s->File.Strings.size());
  state.counters["findings"] = static_cast<double>(findings);
}

// Each string checked as it is read and then freed, as trelvana --check does.
class TCheckAsRead : public TTranslatedStringSink {
 public:
  // Check is built from the three other members, and members are initialized in the order of their
  // declaration, so Check must stay the last one.
  explicit TCheckAsRead(const TTermGlossary& glossary) : Check(glossary, Options, Ignore, Count) {}
  void Take(const TTranslatedFile& file, TTranslatedString&& s) override { Check.Take(s, file); }
  long long Findings() const { return Check.Summary().Findings; }

 private:
  const TCheckOptions Options;
  const TIgnoreList Ignore;
  // Drops each finding; the number comes from the summary that Check keeps.
  const TFindingSink Count = [](TFinding&&) {};
  TStringsCheck Check;
};

void BM_ReadAndCheck(benchmark::State& state, const TState* s) {
  long long findings = 0;
  for (auto _ : state) {
    // A new object for each pass, so the count starts again from zero.
    TCheckAsRead check(*s->Glossary);
    ReadTranslatedStrings(s->File.Path, {}, check);
    findings = check.Findings();
    benchmark::DoNotOptimize(findings);
  }
  state.counters["findings"] = static_cast<double>(findings);
}

void BM_Index(benchmark::State& state, const TState* s) {
  for (auto _ : state) {
    // The dictionary path does not exist, so loading a dictionary is not part of the time; freeing
    // the index at the end of the pass is.
    TTermGlossary glossary(*s->Entries, {}, "/nonexistent/no-dictionary");
    benchmark::DoNotOptimize(&glossary);
  }
}

void BM_Read(benchmark::State& state, const std::string* path) {
  for (auto _ : state) {
    TTranslatedFile file = ReadTranslatedFile(QString::fromStdString(*path));
    benchmark::DoNotOptimize(file.Strings.data());
  }
}

bool MakeFile(const std::string& texts, const std::string& path, size_t strings) {
  // The quotes keep a path with blanks in one piece for the shell.
  const std::string command = std::string("'") + TRELVANA_TRANSLATED_GENERATOR + "' '" + texts +
                              "' '" + path + "' " + std::to_string(strings) + " 1";
  return std::system(command.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool isShort = bench::TakeFlag(argc, argv, "--short");
  std::string given = bench::TakeTextsFolder(argc, argv);
  std::string file = bench::TakeValue(argc, argv, "--file=");
  const size_t strings =
      std::stoul(bench::TakeValue(argc, argv, "--strings=", isShort ? "2000" : "100000"));
  bench::TGeneratedGlossary generated;
  const std::string texts =
      bench::StartBenchmark(argc, argv, "bench_check", isShort, std::move(given), generated);
  if (texts.empty()) return 1;
  auto s = std::make_unique<TState>();
  try {
    bench::LoadGlossary(texts, s->Loaded);
    // A file given with --file= is used as it is, and --strings= then has no effect.
    if (file.empty()) {
      file = texts + "bench_check.po";
      if (!MakeFile(texts, file, strings)) return 1;
    }
    std::printf("loaded: %s\n", Memory().c_str());
    s->Entries = std::make_unique<TMasterEntries>(s->Loaded.Master);
    // No dictionary path here, unlike in BM_Index, so the checks use the dictionary when it is
    // found.
    s->Glossary = std::make_unique<TTermGlossary>(*s->Entries, QStringList{});
    std::printf("terms indexed, dictionary loaded: %s\n", Memory().c_str());
    s->File = ReadTranslatedFile(QString::fromStdString(file));
    // BM_ReadAndCheck takes the path from here.
    s->File.Path = QString::fromStdString(file);
    std::printf("file read: %s\n", Memory().c_str());
    // The result is still held when the memory is printed, so the figure includes it.
    const TCheckResult once = CheckStrings(*s->Glossary, s->File, {}, {});
    std::printf("checked once (%lld findings): %s\n", once.Summary.Findings, Memory().c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_check: %s\n", error.what());
    return 1;
  }
  std::printf("glossary %zu entries; dictionary %s; file %s\n", s->Loaded.Master.size(),
              s->Glossary->HasDictionary() ? "loaded" : "missing (prefix rule only)", file.c_str());
  const int reps = isShort ? 1 : 5;
  auto add = [&](benchmark::internal::Benchmark* b) {
    // Aggregates need at least two repetitions; the short mode has one, so it reports the run
    // itself.
    b->Unit(benchmark::kMillisecond)->Repetitions(reps)->ReportAggregatesOnly(!isShort);
    if (isShort) b->Iterations(1);
  };
  // The benchmarks keep plain pointers to the state and to the file name, so both must live until
  // the runs below end.
  add(benchmark::RegisterBenchmark("Check", BM_Check, s.get()));
  add(benchmark::RegisterBenchmark("ReadFile", BM_Read, &file));
  add(benchmark::RegisterBenchmark("ReadAndCheck", BM_ReadAndCheck, s.get()));
  add(benchmark::RegisterBenchmark("IndexTerms", BM_Index, s.get()));
  bench::TMedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Median finds a benchmark by its registered name, so these names must match the ones above.
  std::printf(
      "check of %zu strings: %.3f s (target 1.0 s on one core); read and checked as read"
      " (as --check does): %.3f s\n",
      s->File.Strings.size(), reporter.Median("Check"), reporter.Median("ReadAndCheck"));
  return 0;
}
