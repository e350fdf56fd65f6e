// A lookup from the command line: loads the glossary once, runs the window's search for each
// query and writes the found entries (one line each: mark "*" for an exact match or nothing,
// source term, translation, section, TAB-separated, UTF-8), a JSON object per query, or the
// clipboard link's answer. Exit status: 0 found (and always after --stdin), 1 nothing found,
// 2 a glossary that cannot be loaded, a query that is not UTF-8, or output that fails.
#pragma once

#include "cli/cli_options.h"
#include "cli/output.h"
#include "program_folder/program_folder.h"

// Runs the lookup of `options` (Mode Find, Answer or Stdin) over `folder`, reading queries from
// `inFd` for --stdin; errors go to `err` as lines beginning "trelvana: ". A reader that closes
// `out` ends the lookup quietly.
int RunLookup(const TCliOptions& options, const TProgramFolder& folder, int inFd, TOutput& out,
              TOutput& err);

// From now on RunLookup leaves the glossary it loaded in memory, still reachable, when it
// returns: for a process that ends right after, where freeing a big glossary block by block
// would only delay the end.
void KeepGlossaryToTheEnd();
