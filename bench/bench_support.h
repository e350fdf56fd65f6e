// What the benchmark programs share: taking their own options out of the command line before
// Google Benchmark sees it, the generated glossary in a temporary folder that goes away with
// the program, the start-up load of a Texts folder, a child process whose standard output is
// read through a pipe, and the median of each benchmark's runs for the closing summary.
//
// Every benchmark runs over the same generated glossary: 1,000,000 entries in 20 sections
// (short mode: 20,000 in 4), seed 1.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ListService/ordering.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// Seconds from `from` to `to`.
double Seconds(Clock::time_point from, Clock::time_point to);

// Removes every `flag` from the arguments; whether there was one.
bool TakeFlag(int& argc, char** argv, std::string_view flag);

// Removes every argument that starts with `prefix`; the text after it in the last one, or
// `fallback` when there is none.
std::string TakeValue(int& argc, char** argv, std::string_view prefix, std::string fallback = {});

// The Texts folder of --texts=DIR, else of $TRELVANA_BENCH_TEXTS, ending with "/"; empty when
// neither is given. Removes the option from the arguments.
std::string TakeTextsFolder(int& argc, char** argv);

// Runs generate_glossary: `entries` entries in `sections` sections into the folder `texts`;
// false, with the reason on stderr, when it fails.
bool RunGenerator(const std::string& texts, size_t entries, size_t sections, unsigned seed);

// A glossary written by generate_glossary into the Texts subfolder of a fresh temporary
// folder, which is removed with this object.
class TGeneratedGlossary {
 public:
  TGeneratedGlossary() = default;
  TGeneratedGlossary(const TGeneratedGlossary&) = delete;
  TGeneratedGlossary& operator=(const TGeneratedGlossary&) = delete;
  ~TGeneratedGlossary();

  // Makes the folder <temp>/<program>_XXXXXX and generates the benchmark glossary (short or
  // full size) in it; false, with the reason on stderr, when either fails.
  bool Generate(const std::string& program, bool isShort);

  // The program folder holding Texts/, ending with "/"; empty before Generate.
  std::string Folder() const { return Root.empty() ? Root : Root + "/"; }
  // The Texts folder holding Files.list, ending with "/"; empty before Generate.
  std::string Texts() const { return Root.empty() ? Root : Root + "/Texts/"; }

 private:
  std::string Root;
};

// What every benchmark's main() does once it has taken its own options: hands the rest to
// Google Benchmark, then gives the glossary's folder: `given` when not empty, else that of a
// glossary generated for `program` into `generated`: its Texts folder, or with `programFolder`
// the folder holding Texts. Empty when an option is unknown or the generation failed.
std::string StartBenchmark(int& argc, char** argv, const std::string& program, bool isShort,
                           std::string given, TGeneratedGlossary& generated,
                           bool programFolder = false);

// The glossary as start-up leaves it, without the window.
struct TLoadedGlossary {
  TTLarray Lists;
  TMaster Master;
};

// Seconds spent reading the section files, ordering them and building the master list.
struct TLoadPhases {
  double Read = 0, Order = 0, Build = 0;
};

// What the start-up sequence does with the Texts folder `texts` (ending with "/"): the list,
// then each section's file followed by its ordering, then the master list of all sections.
// Throws what reading throws.
void LoadGlossary(const std::string& texts, TLoadedGlossary& out, TLoadPhases* phases = nullptr);

// A child process started with its standard output into a pipe.
struct TChild {
  pid_t Pid = -1;
  int Out = -1;               // the pipe's read end; the caller closes it
  Clock::time_point Started;  // right before the spawn
};

// Starts args[0] (looked up in PATH when it holds no "/") with `args` and the environment
// `envp`; false when it could not be started (nothing is left open then).
bool SpawnWithPipe(const std::vector<std::string>& args, char* const* envp, TChild& child);

// The median of `values`, the mean of the middle two for an even count; 0 when empty.
double Median(std::vector<double> values);

// The console output, and beside it the median time per iteration of every benchmark: its
// "median" aggregate, or its only run when it has one repetition.
class TMedianReporter : public benchmark::ConsoleReporter {
 public:
  TMedianReporter();

  void ReportRuns(const std::vector<Run>& runs) override;

  // Median seconds of the named benchmark; 0 when it did not run.
  double Median(const std::string& name) const;

 private:
  std::map<std::string, double> Medians;
};

}  // namespace bench
