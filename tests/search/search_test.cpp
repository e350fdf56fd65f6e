/*
 * Checks the normal form, the term test and whole searches on small hand-written glossaries. Most
 * tests build a TSearchGlossary, which sorts the sections and merges them, so the numbers expected
 * in Found are places in the master list and not the order in which a test writes its entries. The
 * numbers in Exact are positions within Found.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/search.h"
#include "search_fixture.h"

namespace {

SearchOptions Options(bool orig, bool tran, bool fullText) { return {orig, tran, fullText}; }

TEST(NormalFormTest, UpperCasesOnlyAsciiLetters) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string normal = NormalForm(all);
  ASSERT_EQ(normal.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    const int expected = b >= 'a' && b <= 'z' ? b - 0x20 : b;
    // The cast matters where char is signed: byte 0xE8 would otherwise compare as -24 instead of
    // 232.
    EXPECT_EQ(static_cast<unsigned char>(normal[b]), expected) << "byte " << b;
  }
}

struct TMatchCase {
  const char* Query;  // as typed, before the normal form
  const char* Term;
  bool Prefix;    // expected in prefix mode
  bool Contains;  // expected in contains mode
};

// Each case runs through Matches and through a whole search over a one-entry glossary, with
// the term once as Orig and once as Tran.
TEST(MatchesTest, TableOfCases) {
  // Prefix mode compares the whole query, spaces included, with the start of the term. Contains
  // mode cuts it at spaces and wants every word somewhere in the term, in any order, so "ab ab" is
  // satisfied by the single "ab" in "xab". A leading, trailing or doubled space makes an empty
  // word, which never matches there. A tab does not cut words. Some literals are split because a
  // hex escape swallows the hex digits after it, as the a in "as" would be.
  const TMatchCase cases[] = {
      {"door", "Door", true, true},
      {"door", "DOOR", true, true},
      {"door", "Indoor", false, true},
      {"DOOR", "door", true, true},
      {"do", "Door", true, true},
      {"do", "Indoor", false, true},
      {"door", "do", false, false},
      {"\xE8"
       "as",
       "\xC8"
       "AS",
       false, false},  // čas / ČAS: no accent case folding
      {"cas",
       "\xE8"
       "as",
       false, false},  // cas / čas: no accent folding
      {"cas",
       "\xC8"
       "AS",
       false, false},
      {"\x9A", "\x8A", false, false},  // š / Š
      {"door iron", "iron door", false, true},
      {"door iron", "door", false, false},
      {"a b", "ba", false, true},
      {"ab ab", "xab", false, true},
      {" door", "door", false, false},
      {" door", " door", true, false},
      {"door ", "door ", true, false},
      {"iron  door", "iron  door", true, false},
      {" ", " ", true, false},
      {" ", "a b", false, false},
      {"  ", "  x", true, false},
      {"  ", " x ", false, false},
      {"  ", "x  ", false, false},
      {"a\tb", "xa\tby", false, true},
      {"a\tb", "a b", false, false},
      {"a b", "a\tb", false, true},
  };
  for (const TMatchCase& c : cases) {
    SCOPED_TRACE(std::string("query '") + c.Query + "' term '" + c.Term + "'");
    const std::string q = NormalForm(c.Query);
    EXPECT_EQ(Matches(c.Term, q, false), c.Prefix);
    EXPECT_EQ(Matches(c.Term, q, true), c.Contains);

    // The other term is left empty, so a hit can come only from the term under test. With one
    // entry the number found is 0 or 1 and compares directly with the expected bool.
    TSearchGlossary asOrig({MakeSection("A", {{c.Term, ""}})});
    TSearchGlossary asTran({MakeSection("A", {{"", c.Term}})});
    EXPECT_EQ(asOrig.Index.Search(c.Query, Options(true, false, false)).Found.size(), c.Prefix);
    EXPECT_EQ(asOrig.Index.Search(c.Query, Options(true, false, true)).Found.size(), c.Contains);
    EXPECT_EQ(asTran.Index.Search(c.Query, Options(false, true, false)).Found.size(), c.Prefix);
    EXPECT_EQ(asTran.Index.Search(c.Query, Options(false, true, true)).Found.size(), c.Contains);
  }
}

TEST(SearchTest, ExactMatchesApartFromEachOther) {
  // Byte order puts capitals first, so section A becomes Door, Doorway, door, and B's equal "door"
  // is merged in after A's. Places 0, 2 and 3 are therefore the exact ones, with Doorway between
  // them.
  TSearchGlossary g({MakeSection("A", {{"door",
                                        "dve\xF8"
                                        "e"},
                                       {"Doorway", "vchod"},
                                       {"Door", "x"}}),
                     MakeSection("B", {{"door", "br\xE1na"}})});
  for (bool fullText : {false, true}) {
    SCOPED_TRACE(fullText ? "contains" : "prefix");
    const TSearchResult r = g.Index.Search("door", Options(true, false, fullText));
    EXPECT_EQ(r.Found, (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(r.Exact, (std::vector<uint32_t>{0, 2, 3}));
    const TA4S items = g.FoundItems(r);
    EXPECT_EQ(items[0].Orig, "Door");
    EXPECT_EQ(items[1].Orig, "Doorway");
    EXPECT_EQ(items[3].Sect, "B");
  }
}

TEST(SearchTest, ExactMatchComparesOrigWhateverTheOptions) {
  TSearchGlossary g({MakeSection("A", {{"Ok", "Ok"}, {"Okno", "Window"}, {"x", "ok"}})});
  // Found through Tran only, still exact through Orig.
  const TSearchResult tranOnly = g.Index.Search("ok", Options(false, true, true));
  // "Okno" drops out because its Tran "Window" does not hold the query. "x" is found through its
  // Tran "ok" but is not exact, as its Orig differs.
  ASSERT_EQ(g.FoundItems(tranOnly).size(), 2u);
  EXPECT_EQ(g.FoundItems(tranOnly)[0].Orig, "Ok");
  EXPECT_EQ(g.FoundItems(tranOnly)[1].Orig, "x");
  EXPECT_EQ(tranOnly.Exact, (std::vector<uint32_t>{0}));
  // Orig and Tran both match: the entry is there once.
  const TSearchResult both = g.Index.Search("ok", Options(true, true, true));
  EXPECT_EQ(both.Found, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(both.Exact, (std::vector<uint32_t>{0}));
  // With both terms switched off nothing can match a query that is not empty.
  EXPECT_TRUE(g.Index.Search("ok", Options(false, false, true)).Found.empty());
}

TEST(SearchTest, EmptyQueryGivesWholeMasterList) {
  TSearchGlossary g({MakeSection("A", {{"b", "1"}, {"a", "2"}}), MakeSection("B", {{"a", "3"}})});
  const TSearchResult r = g.Index.Search("", Options(true, true, true));
  // The sorted sections merge to a/2, a/3, b/1: three entries, since a repeated Orig from another
  // section is kept.
  EXPECT_EQ(r.Found, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_TRUE(r.Exact.empty());
  g.Enable({false, true});
  // Only B's entry is left in the rebuilt list, so it moves from place 1 to place 0.
  EXPECT_EQ(g.Index.Search("", Options(true, true, false)).Found, (std::vector<uint32_t>{0}));
  EXPECT_EQ(g.FoundItems(g.Index.Search("a", Options(true, true, true)))[0].Tran, "3");
}

TEST(SearchTest, EmptyMasterFindsNothing) {
  TSearchGlossary g({MakeSection("A", {{"a", "b"}})});
  g.Enable({false});
  EXPECT_TRUE(g.Index.Search("", Options(true, true, true)).Found.empty());
  EXPECT_TRUE(g.Index.Search("a", Options(true, true, true)).Found.empty());
  // An index that was never given a master list finds nothing either.
  TSearchIndex fresh;
  EXPECT_TRUE(fresh.Search("a", Options(true, true, true)).Found.empty());
}

TEST(SearchTest, MasterOfSectionsNeverAddedIsIndexedOnSetMaster) {
  TTLarray lists = {MakeSection("A", {{"zed", "1"}, {"Door", "2"}})};
  SortList(lists[0]);
  const TMaster master = BuildMaster(lists, {true});
  TSearchIndex index;
  index.SetMaster(master);
  // Byte order puts "Door" before "zed", hence place 0 below.
  const TSearchResult r = index.Search("door", Options(true, true, true));
  EXPECT_EQ(r.Found, (std::vector<uint32_t>{0}));
  EXPECT_EQ(r.Exact, (std::vector<uint32_t>{0}));
}

// Places worked out beforehand, for a master list with a disabled section, give the searches
// that SetMaster's own would; places for other section sizes are not taken.
TEST(SearchTest, PlacesWorkedOutBeforehandSearchAsSetMaster) {
  TSearchGlossary g({MakeSection("A", {{"door", "1"}, {"zed", "2"}}),
                     MakeSection("B", {{"door", "3"}}),
                     MakeSection("C", {{"doors", "4"}, {"a door", "5"}})});
  g.Enable({true, false, true});
  const TMaster& master = g.Master;
  std::vector<size_t> sizes;
  // Taken from the glossary's own lists, which are already sorted and rid of repeats, and counting
  // the disabled B too.
  for (const TTLlist& list : g.Lists) sizes.push_back(list.Items.size());
  // Fitting, one entry more in C, one section more.
  std::vector<std::vector<size_t>> cases = {sizes, sizes, sizes};
  cases[1][2] += 1;
  cases[2].push_back(0);
  for (const std::vector<size_t>& places : cases) {
    TSearchIndex index;
    index.SetMaster(master, TSearchIndex::PlacesOf(master.AllRefs(), places));
    for (const char* query : {"door", "zed", "3", "do"}) {
      SCOPED_TRACE(query);
      // The fixture's index, filled through AddSection and SetMaster, gives the expected answer
      // for all the cases, those with misfitting sizes included. "3" occurs only in the disabled
      // B, so it must find nothing.
      const TSearchResult want = g.Index.Search(query, Options(true, true, true));
      const TSearchResult got = index.Search(query, Options(true, true, true));
      EXPECT_EQ(got.Found, want.Found);
      EXPECT_EQ(got.Exact, want.Exact);
    }
    EXPECT_EQ(index.MasterPos(0, 0), g.Index.MasterPos(0, 0));
  }
}

// Line feeds never come from the files, but a term that holds one must not let a word run on
// from one term into the next.
TEST(SearchTest, LineFeedInsideTerms) {
  TSearchGlossary g(
      {MakeSection("A", {{"ab", "cd"}, {"x\ny", "z"}}), MakeSection("B", {{"ab", "cd"}})});
  for (bool fullText : {false, true}) {
    // "ab" and "cd" are the two terms of one entry. Only a scan reading them as one text joined by
    // a line feed would find this query.
    EXPECT_TRUE(g.Index.Search("b\nc", Options(true, true, fullText)).Found.empty());
    EXPECT_EQ(g.Index.Search("x\ny", Options(true, true, fullText)).Found.size(), 1u);
  }
  // The line feed does not separate terms: "y" and "x" both occur in the one term "x\ny".
  EXPECT_EQ(g.Index.Search("y x", Options(true, true, true)).Found.size(), 1u);
}

// 10,000 words, most of them repeated, in another order than the term: each only has to occur
// once.
TEST(SearchTest, ManyWordsQuery) {
  // 7919 shares no factor with 1000, so the products run through all remainders and each of w0 to
  // w999 comes up ten times, starting with w0, w919.
  std::string term;
  std::vector<std::string> words;
  for (int w = 0; w < 10000; ++w)
    words.push_back(std::string("w").append(std::to_string((w * 7919) % 1000)));
  for (int w = 0; w < 1000; ++w) {
    if (w > 0) term.push_back(' ');
    // Gives "0w0 1w1 2w2 ...", so each query word occurs inside a longer one and is found only as
    // a substring.
    term.append(std::to_string(w)).append("w").append(std::to_string(w));
  }
  TSearchGlossary g({MakeSection("A", {{term, "t"}, {"w1 w2", "w3"}, {"999w999", ""}})});
  std::string query;
  for (int w = 0; w < 10000; ++w) {
    if (w > 0) query.push_back(' ');
    query.append(words[w]);
    if (w % 3 == 0) query.append(" ").append(words[0]);
  }
  const TSearchResult r = g.Index.Search(query, Options(true, true, true));
  EXPECT_EQ(g.FoundItems(r).size(), 1u);
  EXPECT_EQ(g.FoundItems(r).at(0).Tran, "t");
  EXPECT_TRUE(r.Exact.empty());
  // The highest number in the term is 999, so one extra word without an occurrence is enough to
  // lose the entry. The trailing space below does the same by leaving an empty last word.
  EXPECT_TRUE(g.Index.Search(query + " w1000", Options(true, true, true)).Found.empty());
  EXPECT_TRUE(g.Index.Search(query + " ", Options(true, true, true)).Found.empty());
}

}  // namespace
