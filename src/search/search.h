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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ListService/ordering.h"
#include "search/search_options.h"

// Bytes a..z upper-cased, every other byte unchanged.
std::string NormalForm(std::string_view text);
// The same in place, for a text too long to copy.
void MakeNormalForm(std::string& text);

// Whether `term` (as stored) satisfies the normalised, non-empty query `q`.
bool Matches(std::string_view term, std::string_view q, bool fullTextSearch);

// The result of one search.
struct TSearchResult {
  std::vector<uint32_t> Found;  // positions in the master list, ascending (master order)
  std::vector<uint32_t> Exact;  // positions in Found whose normalised Orig equals the query
};

// The position in Found of the entry whose translation answers the query: the last exact
// match in master order (where the window's row ends after selecting each exact match in
// turn, and what the clipboard link puts back); none without an exact match.
inline std::optional<uint32_t> AnswerPosition(const TSearchResult& result) {
  if (result.Exact.empty()) return std::nullopt;
  return result.Exact.back();
}

// Runs searches over the current master list straight on the sections' stored text, folding
// a..z as it compares (no copy of the text is made); big searches are split across cores.
class TSearchIndex {
 public:
  static constexpr uint32_t NotInMaster = UINT32_MAX;

  // Where a section's entries stand in the master list.
  struct TSectionPlaces {
    std::vector<uint32_t> MasterPos;  // per item: its position in the master list
    bool InMaster = false;            // some item is in the master list
  };
  using TPlaces = std::vector<TSectionPlaces>;

  // Section `index` has been read and ordered: its places are made for its entries, none in
  // the master list yet. A section read again must be added again (SetMaster notices only a
  // changed count of entries).
  void AddSection(size_t index, const TTLlist& section);

  // The master list has been built again; it and its sections must stay alive and unchanged
  // while searches use it. Sections it refers to that were never added, or whose count of
  // entries differs from the one added, are added here.
  void SetMaster(const TMaster& master);
  // The places that SetMaster works out for master refs `refs` over sections of `sizes`
  // entries; needs nothing else, so it may run on any thread.
  static TPlaces PlacesOf(const TMaster::TRefs& refs, const std::vector<size_t>& sizes);
  // SetMaster with the places that PlacesOf gave for this master list and its sections (if
  // the sizes of its sections differ, they are worked out here).
  void SetMaster(const TMaster& master, TPlaces places);

  // One whole search for the search box's text `query` (not yet normalised). An empty query
  // gives the whole master list and no exact matches.
  TSearchResult Search(std::string_view query, const SearchOptions& options) const;

  // The master position of entry `item` of section `section` as SetMaster last saw them, or
  // UINT32_MAX when it is not in the master list.
  uint32_t MasterPos(size_t section, size_t item) const {
    return section < Sections.size() && item < Sections[section].MasterPos.size()
               ? Sections[section].MasterPos[item]
               : NotInMaster;
  }

  // The most threads a search uses (1: none besides the caller's), by default the cores, at
  // most 8; and the text bytes from which a search uses more than one.
  void SetThreads(unsigned threads, size_t parallelBytes = size_t{1} << 21) {
    Threads = threads == 0 ? 1 : threads;
    ParallelBytes = parallelBytes;
  }

 private:
  // A run of one section's entries that one thread tests.
  struct TTask {
    uint32_t Section, From, To;
  };

  // The master positions, ascending, of the entries whose tested terms match the normalised,
  // non-empty query q.
  std::vector<uint32_t> FilterFound(std::string_view q, const SearchOptions& options) const;
  // The places in `found` (master positions) of the entries whose normalised Orig equals q.
  std::vector<uint32_t> ExactMatches(const std::vector<uint32_t>& found, std::string_view q) const;
  // The runs of entries, in master sections, that a search tests.
  std::vector<TTask> Tasks() const;

  TPlaces Sections;
  const TMaster* Master = nullptr;
  unsigned Threads = DefaultThreads();
  size_t ParallelBytes = size_t{1} << 21;
  static unsigned DefaultThreads();
};
