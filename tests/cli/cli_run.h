// A command-line lookup run in this process over a given folder and settings file, with its
// standard input, output and error as strings.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli_options.h"
#include "cli/lookup.h"
#include "support/temp_folder.h"

// A program folder made for a test: Texts/ holding the given files (name, bytes), and the
// path of a settings file that does not exist.
struct TCliFolder {
  TTempFolder Root;
  std::string Folder = Root.Path + "/";
  std::string Ini = Root / "none.ini";
  explicit TCliFolder(const std::vector<std::pair<std::string, std::string>>& texts) {
    std::filesystem::create_directories(Root / "Texts");
    for (const auto& [name, bytes] : texts) WriteBytes(Root / ("Texts/" + name), bytes);
  }
};

struct TCliRun {
  int Status = -1;
  std::string Out, Err;
};

// The lookup of `args` over `folder` with settings file `ini`; `input` is standard input.
inline TCliRun RunCli(const std::vector<std::string>& args, const std::string& folder,
                      const std::string& ini, const std::string& input = {}) {
  std::vector<const char*> argv{"trelvana"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  const TCliOptions options = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  TProgramFolder where;
  where.ProgramFolder = folder;
  where.IniPath = ini;
  FILE* in = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), in);
  std::rewind(in);
  TOutput out, err;
  TCliRun run;
  run.Status = RunLookup(options, where, fileno(in), out, err);
  std::fclose(in);
  run.Out = out.Text();
  run.Err = err.Text();
  return run;
}
