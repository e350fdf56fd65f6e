/*
 * Prepares input and measures for the benchmark programs, and keeps the medians that their closing
 * summaries print. The order of calls matters: a program first takes its own options out of argv,
 * then StartBenchmark parses what is left and settles on a glossary folder, which LoadGlossary can
 * read. A generated glossary lives exactly as long as its TGeneratedGlossary, so that object has
 * to outlast every use of the path. TMedianReporter gathers its figures while the benchmarks run
 * and can be asked for them afterwards.
 */
#include "bench/bench_support.h"

#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "glossary_files/glossary_files.h"
#include "glossary_files/section_loader.h"

#ifndef TRELVANA_GENERATOR
#error "TRELVANA_GENERATOR must name the generate_glossary program"
#endif

namespace bench {

namespace fs = std::filesystem;

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// Kept arguments are moved down over the removed ones, starting at 1 so that the program name
// stays. With "--texts=a --texts=b" the second match overwrites the first and "b" is returned.
std::string TakeValue(int& argc, char** argv, std::string_view prefix, std::string fallback) {
  int out = 1;
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    if (arg.starts_with(prefix))
      fallback = arg.substr(prefix.size());
    else
      argv[out++] = argv[k];
  }
  argc = out;
  return fallback;
}

bool TakeFlag(int& argc, char** argv, std::string_view flag) {
  const int before = argc;
  int out = 1;
  for (int k = 1; k < argc; ++k)
    if (argv[k] != flag) argv[out++] = argv[k];
  argc = out;
  return argc != before;
}

std::string TakeTextsFolder(int& argc, char** argv) {
  std::string texts = TakeValue(argc, argv, "--texts=");
  // An empty "--texts=" counts as not given, so the environment variable is still consulted.
  if (texts.empty())
    if (const char* env = std::getenv("TRELVANA_BENCH_TEXTS")) texts = env;
  // File names are appended to this folder by plain concatenation, hence the closing slash.
  if (!texts.empty() && texts.back() != '/') texts += '/';
  return texts;
}

TGeneratedGlossary::~TGeneratedGlossary() {
  std::error_code ignored;
  // An empty Root means that no folder was made. The error_code overload keeps a failed removal
  // from throwing out of the destructor.
  if (!Root.empty()) fs::remove_all(Root, ignored);
}

bool TGeneratedGlossary::Generate(const std::string& program, bool isShort) {
  std::string pattern = (fs::temp_directory_path() / (program + "_XXXXXX")).string();
  if (!mkdtemp(pattern.data())) {
    std::perror((program + ": mkdtemp").c_str());
    return false;
  }
  // Set before the generator runs, so that the destructor also removes the folder of a failed
  // generation.
  Root = pattern;
  return RunGenerator(Root + "/Texts", isShort ? 20000 : 1000000, isShort ? 4 : 20, 1);
}

bool RunGenerator(const std::string& texts, size_t entries, size_t sections, unsigned seed) {
  const std::string command = std::string("'") + TRELVANA_GENERATOR + "' '" + texts + "' " +
                              std::to_string(entries) + " " + std::to_string(sections) + " " +
                              std::to_string(seed);
  if (std::system(command.c_str()) != 0 || !fs::exists(texts + "/Files.list")) {
    std::fprintf(stderr, "generator failed: %s\n", command.c_str());
    return false;
  }
  return true;
}

std::string StartBenchmark(int& argc, char** argv, const std::string& program, bool isShort,
                           std::string given, TGeneratedGlossary& generated, bool programFolder) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so anything left counts as a mistake; a program's
  // own option still in argv would end the run here.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return {};
  // Returning here leaves `generated` empty, so its destructor does not touch a folder the user
  // named.
  if (!given.empty()) return given;
  if (!generated.Generate(program, isShort)) return {};
  return programFolder ? generated.Folder() : generated.Texts();
}

void LoadGlossary(const std::string& texts, TLoadedGlossary& out, TLoadPhases* phases) {
  TTLarray& lists = out.Lists;
  ReadLines(lists, texts + "Files.list", -1);
  // The pieces of start-up's loader (LoadSection), one after the other, each timed.
  const std::vector<TSectionLoader::TSource> sources = TSectionLoader::SectionSources(lists, texts);
  double read = 0, order = 0;
  for (size_t j = 0; j < lists.size(); ++j) {
    const Clock::time_point t0 = Clock::now();
    lists[j].Items = ReadSectionFile(sources[j].Path, sources[j].Sect);
    // t1 both ends the reading and starts the ordering, so no time falls between the two sums.
    const Clock::time_point t1 = Clock::now();
    SortItems(lists[j].Items);
    read += Seconds(t0, t1);
    order += Seconds(t1, Clock::now());
  }
  const Clock::time_point t2 = Clock::now();
  out.Master = BuildMaster(lists, std::vector<bool>(lists.size(), true));
  if (phases) *phases = {read, order, Seconds(t2, Clock::now())};
}

bool SpawnWithPipe(const std::vector<std::string>& args, char* const* envp, TChild& child) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child performs these actions in the order added: the pipe must become standard output
  // before its original descriptors are closed.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  child.Started = Clock::now();
  const int err = posix_spawnp(&child.Pid, argv[0], &actions, nullptr, argv.data(), envp);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held this write end open, a reader of the pipe would never see end of file.
  close(fds[1]);
  if (err != 0) {
    close(fds[0]);
    child = {};
    return false;
  }
  child.Out = fds[0];
  return true;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  // For 1, 2, 3, 4 n is 4, and the mean of values[1] and values[2] is 2.5.
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

TMedianReporter::TMedianReporter()
    : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

void TMedianReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // A single repetition yields no "median" aggregate, so its plain run is taken instead.
    const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
    if ((single || run.aggregate_name == "median") && !run.error_occurred && run.iterations > 0)
      Medians[run.run_name.function_name] =
          run.real_accumulated_time / static_cast<double>(run.iterations);
  }
  ConsoleReporter::ReportRuns(runs);
}

double TMedianReporter::Median(const std::string& name) const {
  const auto it = Medians.find(name);
  return it == Medians.end() ? 0 : it->second;
}

}  // namespace bench
