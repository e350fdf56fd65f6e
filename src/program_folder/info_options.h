// The texts of the two options that only print something: --version and --help. They need no
// display and no Qt; the command line is read in cli/cli_options.h.
#pragma once

#include <string>

#include "program_folder/program_folder.h"

// "trelvana <version>".
std::string VersionLine();

// "Usage: trelvana ..." on one line, without its line end.
std::string UsageLine();

// The short usage text: the usage line, the options, two examples, the folders of both
// layouts, the environment variables, and the folders that `folder` names for this run.
std::string UsageText(const TProgramFolder& folder);
