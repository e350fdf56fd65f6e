// Searching the master list: the query's normal form, matching a term, and a whole search
// that gives the found list and the exact matches. No Qt.
//
// A search gives the same found list and exact matches as copying the master list, keeping
// the entries whose tested terms match the normalised query, and listing the found entries
// whose normalised Orig equals it. Matching ignores the case of a..z only. Contains mode cuts
// the query at each space into words that must all occur in one term (an empty word occurs
// nowhere); prefix mode wants the term to begin with the whole query.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ListService/ordering.h"
#include "search/search_options.h"

// Bytes a..z upper-cased, every other byte unchanged.
std::string NormalForm(std::string_view text);

// Whether `term` (as stored) satisfies the normalised, non-empty query `q`.
bool Matches(std::string_view term, std::string_view q, bool fullTextSearch);

// The result of one search.
struct TSearchResult {
  std::vector<uint32_t> Found;  // positions in the master list, ascending (master order)
  std::vector<uint32_t> Exact;  // positions in Found whose normalised Orig equals the query
};

// Holds each section's terms in normal form (computed once, when the section has been
// ordered) and runs searches over the current master list.
class TSearchIndex {
 public:
  // Section `index` has been read and ordered; sections are added in list order, once each.
  void AddSection(size_t index, const TTLlist& section);

  // The master list has been built again; it must stay alive while searches use it. Sections
  // it refers to that were never added are indexed here.
  void SetMaster(const TMaster& master);

  // One whole search for the search box's text `query` (not yet normalised). An empty query
  // gives the whole master list and no exact matches.
  TSearchResult Search(std::string_view query, const SearchOptions& options) const;

 private:
  static constexpr uint32_t NotInMaster = UINT32_MAX;

  // One section's terms in normal form: Orig of item i is term 2i, Tran is term 2i + 1.
  struct TSectionText {
    bool HasLineFeed = false;   // some term holds '\n', so the blob's separators are ambiguous
    std::string Blob;           // every term followed by '\n', then zero padding for wide loads
    std::vector<size_t> Start;  // term k is Blob[Start[k], Start[k + 1] - 1); one extra at end
    size_t LongestTerm = 0;
    std::vector<uint32_t> MasterPos;  // per item: its position in the master list
    bool InMaster = false;            // some item is in the master list

    std::string_view Term(size_t k) const {
      return std::string_view(Blob.data() + Start[k], Start[k + 1] - Start[k] - 1);
    }
  };

  // The master positions, ascending, of the entries whose tested terms match the normalised,
  // non-empty query q.
  std::vector<uint32_t> FilterFound(std::string_view q, const SearchOptions& options) const;
  // The places in `found` (master positions) of the entries whose normalised Orig equals q.
  std::vector<uint32_t> ExactMatches(const std::vector<uint32_t>& found, std::string_view q) const;

  // Sets the bits of the section's entries that hold every word (distinct, longest first).
  void ContainsSearch(const TSectionText& text, const std::vector<std::string_view>& words,
                      const SearchOptions& options, std::vector<uint64_t>& hits) const;
  // Sets the bits of the section's entries with a tested term that begins with q.
  void PrefixSearch(const TSectionText& text, std::string_view q, const SearchOptions& options,
                    std::vector<uint64_t>& hits) const;

  std::vector<TSectionText> Sections;
  const TMaster* Master = nullptr;
};
