#include "cli/command_line.h"

#include <unistd.h>

#include <csignal>

#include "cli/check_command.h"
#include "cli/cli_options.h"
#include "cli/lookup.h"
#include "program_folder/info_options.h"
#include "program_folder/program_folder.h"

std::optional<int> RunCommandLine(int argc, const char* const* argv) {
  const TCliOptions options = ParseCommandLine(argc, argv);
  if (options.Mode == TCliMode::Window) return std::nullopt;
  TOutput out(STDOUT_FILENO);
  TOutput err(STDERR_FILENO);
  if (options.Mode == TCliMode::Error) {
    err.Put("trelvana: " + options.Problem + "\n" + UsageLine() + "\n");
    return 2;
  }
  const TFolderEnvironment env = ReadFolderEnvironment(argc > 0 ? argv[0] : nullptr);
  if (options.Mode == TCliMode::Help || options.Mode == TCliMode::Version) {
    out.Put(options.Mode == TCliMode::Help ? UsageText(LocateProgramFolder(env)) : VersionLine());
    return 0;
  }
  // A reader that goes away (| head -1) is a write error to notice, not a signal to die of.
  std::signal(SIGPIPE, SIG_IGN);
  const TProgramFolder folder = LookupProgramFolder(LocateProgramFolder(env));
  if (options.Mode == TCliMode::Check) return RunCheck(options, folder, out, err);
  // The process ends after the lookup: the glossary is left to the system, not freed.
  KeepGlossaryToTheEnd();
  return RunLookup(options, folder, STDIN_FILENO, out, err);
}
