// What one search can find, told from an entry's terms alone and, faster, from the text of
// whole lines before they become entries: lets a reader keep only the entries that a search
// for the query could find, and order only those. An entry is accepted exactly when the
// search over a master list holding it would find it. No Qt.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "search/search_options.h"
#include "search/substring_scan.h"

class TQueryFilter {
 public:
  // For the search box's text `boxText` (not yet normalised).
  TQueryFilter(std::string_view boxText, const SearchOptions& options);

  // No entry can be found (both columns off, an empty word, an empty query): nothing need
  // be looked at.
  bool FindsNothing() const { return Words.empty(); }

  // Appends to `starts`, ascending, the offset of each line of text [0, size) that holds the
  // scanned word (folded) somewhere: every line with an entry that Accepts takes is among
  // them. The text is whole lines, each ending with LF, and search_detail::ScanPadding bytes
  // after it may be read. Not to be called when FindsNothing().
  void CandidateLines(const char* text, size_t size, std::vector<size_t>& starts) const;

  // Whether the search finds an entry with these terms.
  bool Accepts(std::string_view orig, std::string_view tran) const;

 private:
  SearchOptions Options;
  std::vector<search_detail::TFoldedWord> Words;
};
