// Literal versions of the search steps: a full copy of the master list, the query's normal
// form, the term test that cuts the query into words afresh for every term, the in-place
// filter and the exact-match scan. They define the results the fast search must reproduce.
#pragma once

#include <string>
#include <vector>

#include "ListService/ttl_types.h"
#include "search/search_options.h"

namespace reference {

// A copy of the master list, entry by entry.
TA4S ResetFound(const TA4S& master);

// Every byte from 'a' to 'z' replaced by the byte 0x20 lower; nothing else changes.
std::string NormalForm(const std::string& text);

// Whether the term, put in normal form, satisfies the normalised query q.
bool Matches(const std::string& term, const std::string& q, bool fullTextSearch);

// Keeps, in order, the entries whose enabled terms match q; the others are removed.
void FilterFound(TA4S& found, const std::string& q, const SearchOptions& options);

// The positions in `found`, ascending, whose normalised Orig equals q.
std::vector<size_t> ExactMatches(const TA4S& found, const std::string& q);

struct TSearchOutcome {
  TA4S Found;
  std::vector<size_t> Exact;
};

// The five steps of a search over `master` for the search box's text `query`.
TSearchOutcome Search(const TA4S& master, const std::string& query, const SearchOptions& options);

}  // namespace reference
