// The search against the literal steps of tests/reference. The input: one byte of options
// (terms tested, mode, which sections are enabled), the query up to the first LF, then entries
// "Orig TAB Tran" one a line; a line "--" starts the next section (at most four). A VT byte in
// a term stands for a line feed, which the index handles on its own path.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ListService/ordering.h"
#include "fuzz/fuzz_check.h"
#include "reference/reference_search.h"
#include "search/search.h"

namespace {

std::string Term(std::string_view text) {
  std::string term(text);
  std::replace(term.begin(), term.end(), '\v', '\n');
  return term;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  SearchOptions options;
  options.OrigSearch = data[0] & 1;
  options.TranSearch = data[0] & 2;
  options.FullTextSearch = data[0] & 4;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t lf = rest.find('\n');
  const std::string query(rest.substr(0, lf));
  rest = lf == std::string_view::npos ? std::string_view{} : rest.substr(lf + 1);

  TTLarray lists(1);
  size_t id = 0;
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (line == "--") {
      if (lists.size() < 4) lists.emplace_back();
      continue;
    }
    const size_t tab = std::min(line.find('\t'), line.size());
    TTLlist& list = lists.back();
    const std::string extra = std::to_string(id++);  // tells every entry's place
    // A section's entries share its Name as Sect.
    list.Name = "S" + std::to_string(lists.size() - 1);
    list.Items.push_back({Term(line.substr(0, tab)),
                          Term(line.substr(std::min(tab + 1, line.size()))), extra, list.Name});
  }

  TSearchIndex index;
  std::vector<bool> enabled;
  for (size_t s = 0; s < lists.size(); ++s) {
    lists[s].Name = "S" + std::to_string(s);
    lists[s].FileName = lists[s].Name + ".txt";
    SortList(lists[s]);
    index.AddSection(s, lists[s]);
    enabled.push_back(!(data[0] & (8 << s)));
  }
  const TMaster master = BuildMaster(lists, enabled);
  index.SetMaster(master);

  const TSearchResult result = index.Search(query, options);
  const reference::TSearchOutcome expected = reference::Search(master.ToItems(), query, options);
  FUZZ_CHECK(result.Found.size() == expected.Found.size());
  for (size_t i = 0; i < result.Found.size(); ++i)
    FUZZ_CHECK(master[result.Found[i]] == expected.Found[i]);
  FUZZ_CHECK(result.Exact.size() == expected.Exact.size());
  for (size_t i = 0; i < result.Exact.size(); ++i) FUZZ_CHECK(result.Exact[i] == expected.Exact[i]);
  return 0;
}
