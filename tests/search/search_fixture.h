// A small glossary for search tests: sections ordered and indexed as at start-up, and the
// master list of the enabled ones with the search index set on it.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ListService/ordering.h"
#include "search/search.h"

class TSearchGlossary {
 public:
  // Orders and indexes every section, then builds the master list of all of them.
  explicit TSearchGlossary(TTLarray lists) : Lists(std::move(lists)) {
    for (size_t s = 0; s < Lists.size(); ++s) {
      SortList(Lists[s]);
      Index.AddSection(s, Lists[s]);
    }
    Enable(std::vector<bool>(Lists.size(), true));
  }
  TSearchGlossary(const TSearchGlossary&) = delete;
  TSearchGlossary& operator=(const TSearchGlossary&) = delete;

  // Builds the master list again from the sections whose flag is set.
  void Enable(const std::vector<bool>& enabled) {
    Master = BuildMaster(Lists, enabled);
    Index.SetMaster(Master);
  }

  // The found entries of a search, as copies.
  TA4S FoundItems(const TSearchResult& result) const {
    TA4S items;
    for (uint32_t p : result.Found) items.push_back(Master[p]);
    return items;
  }

  TTLarray Lists;
  TMaster Master;
  TSearchIndex Index;
};

// One section of entries given as (Orig, Tran) pairs.
inline TTLlist MakeSection(const std::string& name,
                           const std::vector<std::pair<std::string, std::string>>& pairs) {
  TTLlist list;
  list.Name = name;
  list.FileName = name + ".txt";
  for (const auto& [orig, tran] : pairs) list.Items.push_back({orig, tran, "", name});
  return list;
}
