// The glossary as the window's start-up loads it, for a lookup: the program folder's
// Files.list, every section read and ordered on worker threads, the sections ticked in the
// settings file merged into the master list, and the search options stored there, each of
// them overridden by the command line. Reads only; nothing is written, and a missing
// Files.list is an error instead of a question.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "ListService/ordering.h"
#include "cli/cli_options.h"
#include "program_folder/program_folder.h"
#include "search/search.h"

// A glossary that cannot be loaded, or a section the command line names that is not in the
// list: the one line to show (UTF-8).
class ELookupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TLookupGlossary {
 public:
  // Loads the glossary of `folder` (its Texts/ and its settings file); raises ELookupError.
  TLookupGlossary(const TProgramFolder& folder, const TCliOptions& options);
  TLookupGlossary(const TLookupGlossary&) = delete;
  TLookupGlossary& operator=(const TLookupGlossary&) = delete;

  // The window's search for the box's text `boxText` (Windows-1250).
  TSearchResult Search(const std::string& boxText) const { return Index.Search(boxText, Options_); }

  const TMaster& Master() const { return Master_; }
  const SearchOptions& Options() const { return Options_; }
  // The Names of the sections in the master list, in list order (Windows-1250).
  const std::vector<std::string>& EnabledSections() const { return Enabled; }
  // How many sections the settings file unticks, when the command line named none (see
  // section_choice.h).
  size_t LeftOutSections() const { return LeftOut; }

 private:
  TTLarray Lists;
  TMaster Master_;
  TSearchIndex Index;
  SearchOptions Options_;
  std::vector<std::string> Enabled;
  size_t LeftOut = 0;
};
