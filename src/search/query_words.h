// The words a search scans for, shared by the search over the master list and the filter
// that reads files: one home for the rule that turns a normalised query into folded words.
// Internal to the search.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "search/substring_scan.h"

namespace search_detail {

// Fills `words` for the normalised, non-empty query `q`: in contains mode its distinct words,
// longest first (the first is the rarest, the one to scan for), in prefix mode the whole
// query. False, and `words` left empty, when no term of at most `longestTerm` bytes can match:
// an empty word, a word or prefix longer than that, or more distinct words than such a term
// has distinct pieces. Holds no more than the distinct words, however long `q` is.
bool FoldedQueryWords(std::string_view q, bool fullTextSearch, size_t longestTerm,
                      std::vector<TFoldedWord>& words);

// Whether every word from `from` on occurs in the stored term.
bool HoldsAllFolded(std::string_view term, const std::vector<TFoldedWord>& words, size_t from = 0);

}  // namespace search_detail
