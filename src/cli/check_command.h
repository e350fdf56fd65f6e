// trelvana --check FILE...: each translated file checked against the glossary the window would
// load, findings on standard output as a table, JSON Lines or TSV. Exit status: 0 no finding,
// 1 at least one, 2 a bad glossary, file or ignore file (the other files are still checked),
// or output that fails.
#pragma once

#include "cli/cli_options.h"
#include "cli/output.h"
#include "program_folder/program_folder.h"

int RunCheck(const TCliOptions& options, const TProgramFolder& folder, TOutput& out, TOutput& err);
