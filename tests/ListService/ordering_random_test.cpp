// Randomised equality of the fast ordering and merge with the literal reference versions.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ListService/ordering.h"
#include "reference/reference_ordering.h"

namespace {

// Short strings over a few bytes that stress the order: NUL, ASCII of both cases, bytes above
// 127; lengths up to 21 bytes, so that they differ before, at and past the 8th and 16th byte,
// where a fast comparison might look at a prefix only.
class TRandomTerms {
 public:
  explicit TRandomTerms(uint32_t seed) : Rng(seed) {}

  std::string Fresh() {
    static const char kBytes[] = {'\0', 'A', 'a', 'b', '\x7F', '\x80', '\x9E', '\xE1', '\xFF'};
    // A shared stem of 0 to 18 bytes makes strings first differ at any byte up to the 21st.
    std::string s = std::string("abcdefghijklmnopqr").substr(0, Pick(19));
    const int length = Pick(4);
    for (int k = 0; k < length; ++k) s += kBytes[Pick(sizeof kBytes)];
    return s;
  }

  // A pool of a few values, so that equal Orig and equal Tran values are common.
  std::vector<std::string> Pool() {
    std::vector<std::string> pool(1 + Pick(5));
    for (std::string& s : pool) s = Fresh();
    if (Pick(4) == 0) pool.push_back("");
    return pool;
  }

  const std::string& From(const std::vector<std::string>& pool) { return pool[Pick(pool.size())]; }

  int Pick(size_t n) { return std::uniform_int_distribution<int>(0, static_cast<int>(n) - 1)(Rng); }

 private:
  std::mt19937 Rng;
};

// A section of `n` entries whose Extra fields are all different, so any difference in which
// entry of an equal pair survives shows.
TTLlist RandomSection(TRandomTerms& terms, const std::string& name, int n) {
  const std::vector<std::string> origs = terms.Pool();
  const std::vector<std::string> trans = terms.Pool();
  TTLlist list{"L", name, name + ".txt", "", {}};
  for (int p = 0; p < n; ++p) {
    const std::string orig = terms.Pick(5) == 0 ? terms.Fresh() : terms.From(origs);
    const std::string tran = terms.Pick(5) == 0 ? terms.Fresh() : terms.From(trans);
    list.Items.push_back({orig, tran, "extra " + std::to_string(p), name});
  }
  return list;
}

TEST(OrderingRandomTest, SortListMatchesTheSelectionWithExchange) {
  TRandomTerms terms(20240611);
  for (int round = 0; round < 4000; ++round) {
    const TTLlist original = RandomSection(terms, "S", terms.Pick(round < 3900 ? 24 : 400));
    TTLlist fast = original;
    TTLlist literal = original;
    SortList(fast);
    reference::SortList(literal);
    ASSERT_EQ(fast, literal) << "round " << round << ", " << original.Items.size() << " entries";
  }
}

TEST(OrderingRandomTest, BuildMasterMatchesMergingSectionAfterSection) {
  TRandomTerms terms(77);
  for (int round = 0; round < 1500; ++round) {
    TTLarray lists(terms.Pick(8));
    for (size_t s = 0; s < lists.size(); ++s) {
      const std::string name = std::string("S").append(std::to_string(s));
      lists[s] = RandomSection(terms, name, terms.Pick(15));
      reference::SortList(lists[s]);
    }
    std::vector<bool> enabled(terms.Pick(lists.size() + 2));
    for (size_t s = 0; s < enabled.size(); ++s) enabled[s] = terms.Pick(4) != 0;

    const TA4S literal = reference::BuildMaster(lists, enabled);
    const TMaster master = BuildMaster(lists, enabled);
    ASSERT_EQ(master.ToItems(), literal) << "round " << round;
    TA4S merged;
    for (size_t s = 0; s < lists.size() && s < enabled.size(); ++s)
      if (enabled[s]) MergeList(merged, lists[s]);
    ASSERT_EQ(merged, literal) << "round " << round;
  }
}

TEST(OrderingRandomTest, ReplaceSectionMatchesBuildingAgain) {
  TRandomTerms terms(4242);
  for (int round = 0; round < 1500; ++round) {
    TTLarray lists(1 + terms.Pick(6));
    for (size_t s = 0; s < lists.size(); ++s) {
      lists[s] = RandomSection(terms, std::string("S").append(std::to_string(s)), terms.Pick(15));
      SortList(lists[s]);
    }
    std::vector<bool> enabled(lists.size());
    for (size_t s = 0; s < enabled.size(); ++s) enabled[s] = terms.Pick(4) != 0;
    const TMaster before = BuildMaster(lists, enabled);
    const size_t changed = terms.Pick(lists.size());
    const TTLarray beforeLists = lists;
    lists[changed] = RandomSection(terms, lists[changed].Name, terms.Pick(15));
    SortList(lists[changed]);
    if (terms.Pick(3) == 0) enabled[changed] = !enabled[changed];

    const TMaster replaced = ReplaceSection(before, lists, changed, enabled[changed]);
    const TMaster built = BuildMaster(lists, enabled);
    // The same refs worked out before the new entries are in place.
    ASSERT_EQ(ReplaceSectionRefs(before.AllRefs(), beforeLists, changed, lists[changed].Items,
                                 enabled[changed]),
              built.AllRefs())
        << "round " << round;
    ASSERT_EQ(replaced.size(), built.size()) << "round " << round;
    for (size_t p = 0; p < built.size(); ++p)
      ASSERT_EQ(replaced.Ref(p), built.Ref(p)) << "round " << round << " position " << p;
  }
}

// A section of several MiB is written again through several buckets while its old pages are
// given back: every kept entry must come out whole, in the new order.
TEST(OrderingRandomTest, KeepOfALargeSectionMatchesPickingTheEntries) {
  TRandomTerms terms(9001);
  std::vector<TTLitem> all;
  TTLitems items;
  for (int p = 0; p < 150000; ++p) {
    // Some fields hold a TAB or a LF, so the line ends come from the records, not the bytes.
    std::string extra = terms.Pick(50) == 0 ? "a\nb\tc" : "extra " + std::to_string(p);
    all.push_back(
        {terms.Fresh(), terms.Fresh() + std::string(terms.Pick(30), 'x'), std::move(extra), "S"});
    items.push_back(all.back());
  }
  std::mt19937 rng(5);
  for (const int keepOneIn : {1, 3}) {
    std::vector<uint32_t> order;
    for (uint32_t p = 0; p < all.size(); ++p)
      if (rng() % keepOneIn == 0) order.push_back(p);
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<TTLitem> expected;
    for (uint32_t p : order) expected.push_back(all[p]);
    TTLitems kept = items;
    kept.Keep(order);
    ASSERT_TRUE(kept == expected) << "one in " << keepOneIn;
  }
}

// A section big enough to be ordered on several threads: the pairs come out in byte-wise
// order, each once, each kept entry one of the entries with that pair.
TEST(OrderingRandomTest, SortListOfALargeSectionOrdersEveryPairOnce) {
  TRandomTerms terms(31337);
  TTLlist list = RandomSection(terms, "S", 0);
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int p = 0; p < 400000; ++p) {
    // Few distinct stems give long runs of equal prefixes that span the threads' stretches.
    pairs.emplace_back(terms.Fresh() + terms.Fresh(), terms.Fresh());
    list.Items.push_back({pairs.back().first, pairs.back().second, std::to_string(p), "S"});
  }
  SortList(list);
  std::vector<std::pair<std::string, std::string>> expected = pairs;
  std::sort(expected.begin(), expected.end());
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  ASSERT_EQ(list.Items.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(list.Items.Orig(i), expected[i].first) << i;
    ASSERT_EQ(list.Items.Tran(i), expected[i].second) << i;
    ASSERT_EQ(pairs[std::stoul(std::string(list.Items.Extra(i)))], expected[i]) << i;
  }
}

// A master list big enough to be merged in parts: the same as a stable sort by Orig of the
// enabled sections' entries put one section after another.
TEST(OrderingRandomTest, BuildMasterOfLargeSectionsMatchesAStableSortByOrig) {
  TRandomTerms terms(8080);
  TTLarray lists(12);
  for (size_t s = 0; s < lists.size(); ++s) {
    lists[s] = RandomSection(terms, std::string("S").append(std::to_string(s)), 0);
    for (int p = 0; p < 60000; ++p)
      lists[s].Items.push_back({terms.Fresh() + terms.Fresh(), terms.Fresh(), "", lists[s].Name});
    SortList(lists[s]);
  }
  std::vector<bool> enabled(lists.size(), true);
  enabled[3] = false;
  std::vector<TItemRef> expected;
  for (uint32_t s = 0; s < lists.size(); ++s)
    if (enabled[s])
      for (uint32_t i = 0; i < lists[s].Items.size(); ++i) expected.push_back({s, i});
  std::stable_sort(expected.begin(), expected.end(), [&](const TItemRef& a, const TItemRef& b) {
    return lists[a.Section].Items.Orig(a.Item) < lists[b.Section].Items.Orig(b.Item);
  });
  const TMaster master = BuildMaster(lists, enabled);
  ASSERT_EQ(master.size(), expected.size());
  for (size_t p = 0; p < expected.size(); ++p) ASSERT_EQ(master.Ref(p), expected[p]) << p;
}

}  // namespace
