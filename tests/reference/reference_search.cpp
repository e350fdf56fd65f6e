/*
 * Runs a search step by step: copy the master list, normalise the query, return the whole copy if
 * that is empty, otherwise filter the copy in place and collect the exact matches. The term tests
 * expect q in normal form and convert only the term, so Search has to normalise the query before
 * calling them.
 */
#include "reference/reference_search.h"

#include <cstddef>
#include <string>
#include <vector>

namespace reference {

TA4S ResetFound(const TA4S& master) {
  TA4S found;
  for (const TTLitem& item : master) found.push_back(item);
  return found;
}

std::string NormalForm(const std::string& text) {
  std::string out = text;
  for (size_t k = 0; k < out.size(); ++k) {
    const unsigned char c = static_cast<unsigned char>(out[k]);
    if (c >= 0x61 && c <= 0x7A) out[k] = static_cast<char>(c - 0x20);
  }
  return out;
}

bool Matches(const std::string& term, const std::string& q, bool fullTextSearch) {
  const std::string t = NormalForm(term);
  if (!fullTextSearch) return t.find(q) == 0;
  std::string rest = q;
  bool ok = true;
  while (rest.find(' ') != std::string::npos) {
    const size_t space = rest.find(' ');
    // After a failed word the loop only cuts the rest. "A  B" gives the words "A", "" and "B", and
    // the empty one makes the match fail.
    if (ok) {
      const std::string word = rest.substr(0, space);
      ok = !word.empty() && t.find(word) != std::string::npos;
    }
    rest.erase(0, space + 1);
  }
  return ok && !rest.empty() && t.find(rest) != std::string::npos;
}

void FilterFound(TA4S& found, const std::string& q, const SearchOptions& options) {
  size_t kept = 0;
  for (size_t j = 0; j < found.size(); ++j) {
    const bool stays = (options.OrigSearch && Matches(found[j].Orig, q, options.FullTextSearch)) ||
                       (options.TranSearch && Matches(found[j].Tran, q, options.FullTextSearch));
    if (stays) {
      // kept never passes j, so only places already read are overwritten.
      found[kept] = found[j];
      ++kept;
    }
  }
  found.resize(kept);
}

std::vector<size_t> ExactMatches(const TA4S& found, const std::string& q) {
  std::vector<size_t> positions;
  for (size_t p = 0; p < found.size(); ++p)
    if (NormalForm(found[p].Orig) == q) positions.push_back(p);
  return positions;
}

TSearchOutcome Search(const TA4S& master, const std::string& query, const SearchOptions& options) {
  TSearchOutcome outcome;
  outcome.Found = ResetFound(master);
  const std::string q = NormalForm(query);
  if (q.empty()) return outcome;
  FilterFound(outcome.Found, q, options);
  // Runs after the filter, because the positions count within the filtered list.
  outcome.Exact = ExactMatches(outcome.Found, q);
  return outcome;
}

}  // namespace reference
