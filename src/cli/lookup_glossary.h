// The glossary as the window's start-up loads it, for a lookup: the program folder's
// Files.list, every section read and ordered on worker threads, the sections ticked in the
// settings file merged into the master list, and the search options stored there, each of
// them overridden by the command line. Reads only; nothing is written, and a missing
// Files.list is an error instead of a question. For one query the sections may keep only the
// entries that its search finds: the search then gives what the whole glossary gives.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>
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
  // The same for the one search of `boxText` (Windows-1250, not empty): each section file is
  // read in chunks and keeps only the entries that search finds before it is ordered, so the
  // time and memory follow the result. Search(boxText) gives the whole glossary's result
  // entry for entry; every other query may miss entries. Fails as the constructor above.
  TLookupGlossary(const TProgramFolder& folder, const TCliOptions& options,
                  std::string_view boxText);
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
  // The search options, Files.list and which sections join the master list.
  std::vector<bool> ReadList(const TProgramFolder& folder, const TCliOptions& options);
  // Every entry of every section, read and ordered on worker threads.
  void LoadSections(const std::string& texts);
  // Only the entries that the search of `boxText` finds (lookup_filter.cpp).
  void LoadMatching(const std::string& texts, const std::vector<bool>& enabled,
                    std::string_view boxText);
  // The master list of the enabled sections and its search index.
  void MakeMaster(const std::vector<bool>& enabled);
  // Raises the error of section `j`'s file `path` as the window's start-up tells it.
  [[noreturn]] void SectionFailed(size_t j, const std::string& path, const std::exception& e) const;

  TTLarray Lists;
  TMaster Master_;
  TSearchIndex Index;
  SearchOptions Options_;
  std::vector<std::string> Enabled;
  size_t LeftOut = 0;
};
