// The fast search against the literal steps of tests/reference on random glossaries, random
// queries, both modes and every combination of options, on each scan path the processor has.
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "reference/reference_search.h"
#include "search/search.h"
#include "search/substring_scan.h"
#include "search_fixture.h"

namespace {

using search_detail::TScanPath;

class TRandomGlossaries : public ::testing::TestWithParam<TScanPath> {
 protected:
  void SetUp() override {
    if (!search_detail::ScanPathAvailable(GetParam()))
      GTEST_SKIP() << "this processor lacks the scan path";
    search_detail::ScanPathInUse() = GetParam();
  }
  void TearDown() override { search_detail::ScanPathInUse() = Before; }

  const TScanPath Before = search_detail::ScanPathInUse();
  std::mt19937 Rng{20240611};

  size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(Rng); }

  // A short string over few bytes, so that repeats, overlaps and case variants are common.
  std::string RandomText(size_t maxLen, bool lineFeeds) {
    static const std::string bytes = "aAbBc \t\xE8\xC8";
    std::string s;
    for (size_t n = Below(maxLen + 1); n > 0; --n)
      s.push_back(lineFeeds && Below(12) == 0 ? '\n' : bytes[Below(bytes.size())]);
    return s;
  }

  std::string FlipCase(std::string s) {
    for (char& c : s)
      if (Below(2) == 0 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) c ^= 0x20;
    return s;
  }

  TTLarray RandomLists() {
    TTLarray lists(Below(5));
    std::vector<std::string> pool;
    for (size_t k = 0; k < 12; ++k) pool.push_back(RandomText(6, Below(8) == 0));
    size_t id = 0;
    for (size_t s = 0; s < lists.size(); ++s) {
      lists[s].Name = std::string("S").append(std::to_string(s));
      for (size_t n = Below(30); n > 0; --n) {
        TTLitem item;
        item.Orig = Below(3) ? FlipCase(pool[Below(pool.size())]) : RandomText(8, false);
        item.Tran = Below(3) ? FlipCase(pool[Below(pool.size())]) : RandomText(8, false);
        item.Extra = std::to_string(id++);  // makes every entry tell its place
        item.Sect = lists[s].Name;
        lists[s].Items.push_back(item);
      }
    }
    return lists;
  }

  // A query from the glossary's own terms (cut, case changed, spaces put in) or random bytes.
  std::string RandomQuery(const TA4S& master) {
    if (master.empty() || Below(4) == 0) return RandomText(5, Below(10) == 0);
    const TTLitem& item = master[Below(master.size())];
    std::string term = Below(2) ? item.Orig : item.Tran;
    if (Below(3) == 0) return FlipCase(term);
    const size_t from = term.empty() ? 0 : Below(term.size());
    term = FlipCase(term.substr(from, Below(5)));
    if (Below(3) == 0)
      term.insert(term.begin() + static_cast<std::ptrdiff_t>(Below(term.size() + 1)), ' ');
    if (Below(4) == 0) term.append(" ").append(FlipCase(item.Orig.substr(0, 2)));
    return term;
  }

  size_t FoundSome = 0;  // searches that found something
  size_t ExactSome = 0;  // searches with exact matches

  void ExpectSameAsReference(const TSearchGlossary& g, const TA4S& master,
                             const std::string& query) {
    for (int o = 0; o < 8; ++o) {
      const SearchOptions options{(o & 1) != 0, (o & 2) != 0, (o & 4) != 0};
      SCOPED_TRACE(
          std::string("query '").append(query).append("' options ").append(std::to_string(o)));
      const reference::TSearchOutcome want = reference::Search(master, query, options);
      const TSearchResult got = g.Index.Search(query, options);
      ASSERT_EQ(g.FoundItems(got), want.Found);
      ASSERT_EQ(std::vector<size_t>(got.Exact.begin(), got.Exact.end()), want.Exact);
      FoundSome += !got.Found.empty() && got.Found.size() < master.size();
      ExactSome += !got.Exact.empty();
    }
  }
};

TEST_P(TRandomGlossaries, SameAsLiteralSteps) {
  for (int round = 0; round < 200; ++round) {
    TSearchGlossary g(RandomLists());
    // Every other glossary is searched by several threads at once, one section each.
    if (round % 2) g.Index.SetThreads(4, 0);
    for (int build = 0; build < 2; ++build) {
      std::vector<bool> enabled(g.Lists.size());
      for (size_t s = 0; s < enabled.size(); ++s) enabled[s] = build == 0 || Below(3) != 0;
      g.Enable(enabled);
      const TA4S master = g.Master.ToItems();
      for (int k = 0; k < 25; ++k) ExpectSameAsReference(g, master, RandomQuery(master));
      if (HasFatalFailure()) return;
    }
  }
  // The random queries must mostly hit something, or the comparison proves little.
  EXPECT_GT(FoundSome, 200u * 2 * 25 * 8 / 8);
  EXPECT_GT(ExactSome, 200u * 2 * 25 * 8 / 20);
}

// Odd queries over a glossary of a few thousand entries.
TEST_P(TRandomGlossaries, BadInput) {
  TTLarray lists(3);
  for (size_t s = 0; s < lists.size(); ++s)
    for (int n = 0; n < 250; ++n)
      lists[s].Items.push_back({RandomText(10, false), RandomText(10, false), "", "S"});
  lists[2].Items.push_back({"x\ny", "\n", "", "S"});
  TSearchGlossary g(std::move(lists));
  const TA4S master = g.Master.ToItems();

  std::vector<std::string> queries = {
      "", " ", "  ", "\n", "a\nb", std::string(11, 'a'), std::string(100000, 'a')};
  std::string longQuery;
  for (int k = 0; k < 100000; ++k) longQuery.push_back(static_cast<char>(Below(256)));
  for (char& c : longQuery)
    if (c == ' ') c = 'x';  // one word: the literal steps are quadratic in the number of words
  queries.push_back(longQuery);
  std::string all;
  for (int b = 0; b < 256; ++b) {
    queries.push_back(std::string(1, static_cast<char>(b)));
    all.push_back(static_cast<char>(b));
  }
  queries.push_back(all);
  queries.push_back(std::string(1, '\0') + "a");
  for (const std::string& q : queries) {
    ExpectSameAsReference(g, master, q);
    if (HasFatalFailure()) return;
  }

  // Many words: the literal steps would take minutes, so compare with the same set of words.
  std::string manyWords = "a";
  while (manyWords.size() < 100000) manyWords.append(" b a");
  for (bool fullText : {false, true}) {
    const SearchOptions options{true, true, fullText};
    EXPECT_TRUE(g.Index.Search(std::string(100000, ' '), options).Found.empty());
    const TSearchResult r = g.Index.Search(manyWords, options);
    if (fullText)
      EXPECT_EQ(r.Found, g.Index.Search("b a", options).Found);
    else
      EXPECT_TRUE(r.Found.empty());  // longer than every term
  }
  EXPECT_FALSE(g.Index.Search("b a", {true, true, true}).Found.empty());
}

std::string PathName(const ::testing::TestParamInfo<TScanPath>& info) {
  static const char* const names[] = {"Plain", "Sse2", "Avx2"};
  return names[static_cast<int>(info.param)];
}
INSTANTIATE_TEST_SUITE_P(ScanPaths, TRandomGlossaries,
                         ::testing::Values(TScanPath::Plain, TScanPath::Sse2, TScanPath::Avx2),
                         PathName);

}  // namespace
