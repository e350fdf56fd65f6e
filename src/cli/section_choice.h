// Which sections a lookup searches: those named by --section (by Name, or else by Label, as the
// settings panel shows both), every one with --all-sections, or else those ticked in the
// settings file; and the note that tells a person at a terminal how many the settings leave out.
#pragma once

#include <string>
#include <vector>

#include "ListService/ttl_types.h"
#include "cli/cli_options.h"
#include "cli/output.h"

struct TSectionChoice {
  std::vector<bool> Enabled;  // one per section of the list
  // Sections the settings file unticks when neither --section nor --all-sections is given.
  size_t LeftOut = 0;
};

// Chooses among `lists` (the sections of the list at `listPath`); raises ELookupError for a
// --section that names no section, listing the valid names and labels.
TSectionChoice ChooseSections(const TTLarray& lists, const TCliOptions& options,
                              const std::string& iniPath, const std::string& listPath);

// The one line (with its line end) for standard error when the settings leave out `leftOut` of
// `total` sections, naming the option that includes them.
std::string LeftOutNote(size_t leftOut, size_t total);

// Puts LeftOutNote on `err` when the settings left sections out and `err` is a terminal: a
// person learns why a term may be missing; scripts see nothing new.
void NoteLeftOut(size_t leftOut, size_t enabled, TOutput& err);
