// The two options that only print something: --version and --help. They need no display and
// no Qt; every other argument is ignored.
#pragma once

#include <optional>
#include <string>

#include "app/program_folder.h"

// "trelvana <version>".
std::string VersionLine();

// The short usage text: the options, the folders of both layouts, the environment variables,
// and the folders that `folder` names for this run.
std::string UsageText(const TProgramFolder& folder);

// The text to print for the first --version or --help among `argv[1..argc)`, when there is
// one; the caller prints it and exits with status 0.
std::optional<std::string> InfoOptionText(int argc, char** argv, const TFolderEnvironment& env);
