/*
 * Fixed cases with hand-worked results for ordering one section and for merging sections into the
 * master list. Ordering goes by Orig, then Tran, and keeps one entry of each equal pair; merging
 * compares Orig alone and drops nothing, so on equal Orig the earlier section comes first. The
 * merging tests do not sort their sections, so the entries given there must already be in order.
 * BuildMaster's result is turned into plain entries by ToItems, which makes it comparable with
 * merging section by section.
 */
#include <gtest/gtest.h>

#include "ListService/ordering.h"

namespace {

TTLitem Item(std::string orig, std::string tran, std::string extra = "", std::string sect = "S") {
  return {std::move(orig), std::move(tran), std::move(extra), std::move(sect)};
}

TTLlist Section(std::string name, std::vector<TTLitem> items) {
  // Overwrites the Sect given to Item, so inputs may leave it out, while expected master entries,
  // which do not pass through here, must name their section.
  for (TTLitem& item : items) item.Sect = name;
  return {"label " + name, name, name + ".txt", "x", std::move(items)};
}

struct SortCase {
  std::string Name;
  std::vector<TTLitem> Input;
  std::vector<TTLitem> Expected;
};

// Of equal pairs, the survivor is the one that a selection sort with exchange meets first. With
// b1, b2, a the exchange gives a, b2, b1, so b2 stays; with b1, a, b2 it gives a, b1, b2, so b1
// stays.
TEST(SortListTest, OrdersByteWiseAndKeepsTheSelectionsSurvivor) {
  // Bytes compare as unsigned: z (7A) comes before 9E and E1, which signed chars would put first.
  // Some literals are cut after an escape because a hex escape takes in every hex digit that
  // follows, so a joined b or e would become part of the number.
  const SortCase cases[] = {
      {"empty", {}, {}},
      {"one entry", {Item("b", "x", "1")}, {Item("b", "x", "1")}},
      {"two equal entries", {Item("b", "x", "1"), Item("b", "x", "2")}, {Item("b", "x", "1")}},
      {"survivor moved by the exchange",
       {Item("b", "x", "1"), Item("b", "x", "2"), Item("a", "y")},
       {Item("a", "y"), Item("b", "x", "2")}},
      {"survivor kept in file order",
       {Item("b", "x", "1"), Item("a", "y"), Item("b", "x", "2")},
       {Item("a", "y"), Item("b", "x", "1")}},
      {"same Orig, different Tran",
       {Item("door",
             "dve\xF8"
             "e"),
        Item("door", "br\xE1na")},
       {Item("door", "br\xE1na"), Item("door",
                                       "dve\xF8"
                                       "e")}},
      {"case, prefix and empty Orig",
       {Item("apple", "1"), Item("abc", "2"), Item("Apple", "3"), Item("ab", "4"), Item("", "5")},
       {Item("", "5"), Item("Apple", "3"), Item("ab", "4"), Item("abc", "2"), Item("apple", "1")}},
      {"bytes above 127 by code value",
       {Item("\xE1"
             "bel",
             "a"),
        Item("\x9E\xE1"
             "ba",
             "b"),
        Item("zebra", "c")},
       {Item("zebra", "c"),
        Item("\x9E\xE1"
             "ba",
             "b"),
        Item("\xE1"
             "bel",
             "a")}},
      {"Tran decides only on equal Orig",
       {Item("b", "a"), Item("a", "z"), Item("a", ""), Item("b", "a", "dup")},
       {Item("a", ""), Item("a", "z"), Item("b", "a")}},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTLlist list = Section("S", c.Input);
    const TTLlist before = list;
    SortList(list);
    EXPECT_EQ(list.Items, Section("S", c.Expected).Items);
    EXPECT_EQ(list.Label, before.Label);
    EXPECT_EQ(list.Name, before.Name);
    EXPECT_EQ(list.FileName, before.FileName);
    EXPECT_EQ(list.Extra, before.Extra);
  }
}

// Merging one section after another by hand, and BuildMaster in one go, must agree.
TA4S MergeAll(const TTLarray& lists, const std::vector<bool>& enabled) {
  TA4S master;
  // A section without a flag counts as off, as in BuildMaster, and the size check keeps a short
  // vector from being read past its end.
  for (size_t s = 0; s < lists.size(); ++s)
    if (s < enabled.size() && enabled[s]) MergeList(master, lists[s]);
  return master;
}

// By Tran, B's door would come before A's, since br sorts before dve; the section order wins
// instead. A and C hold the same pair and both entries stay, because merging removes no
// duplicates.
TEST(BuildMasterTest, EqualOrigKeepsSectionOrderOverTran) {
  const TTLarray lists = {
      Section("A", {Item("door",
                         "dve\xF8"
                         "e"),
                    Item("key", "kl\xED\xE8")}),
      Section("B", {Item("apple", "jablko"), Item("door", "br\xE1na")}),
      Section("C", {Item("door",
                         "dve\xF8"
                         "e"),
                    Item("zebra", "zebra")}),
  };
  const TA4S expected = {
      Item("apple", "jablko", "", "B"),
      Item("door",
           "dve\xF8"
           "e",
           "", "A"),
      Item("door", "br\xE1na", "", "B"),
      Item("door",
           "dve\xF8"
           "e",
           "", "C"),
      Item("key", "kl\xED\xE8", "", "A"),
      Item("zebra", "zebra", "", "C"),
  };
  const TMaster master = BuildMaster(lists, {true, true, true});
  EXPECT_EQ(master.ToItems(), expected);
  EXPECT_EQ(MergeAll(lists, {true, true, true}), expected);
  // Ends the test on a shorter list, before positions 1, 2 and 5 are read.
  ASSERT_EQ(master.size(), 6u);
  // A ref is the section's index, then the entry's index in it: {1, 1} below is B's door, which
  // follows apple.
  EXPECT_EQ(master.Ref(1), (TItemRef{0, 0}));
  EXPECT_EQ(master.Ref(2), (TItemRef{1, 1}));
  // The master list refers to the section's text instead of copying it.
  EXPECT_EQ(master.Orig(5).data(), lists[2].Items.Orig(1).data());
}

TEST(BuildMasterTest, OnlyEnabledSectionsAndMissingFlagsCountAsOff) {
  const TTLarray lists = {
      Section("A", {Item("a", "1")}),
      Section("B", {Item("b", "2")}),
      Section("C", {Item("c", "3")}),
  };
  EXPECT_TRUE(BuildMaster(lists, {false, false, false}).empty());
  EXPECT_TRUE(BuildMaster(lists, {}).empty());
  EXPECT_TRUE(BuildMaster({}, {true}).empty());
  // C has no flag here, so only B is merged.
  EXPECT_EQ(BuildMaster(lists, {false, true}).ToItems(), (TA4S{Item("b", "2", "", "B")}));
  EXPECT_TRUE(MergeAll(lists, {false, false, false}).empty());
}

TEST(BuildMasterTest, DisablingASectionRemovesExactlyItsEntries) {
  TTLarray lists = {
      Section("A", {Item("b", "1"), Item("d", "2"), Item("d", "3")}),
      Section("B", {Item("", "4"), Item("d", "5"), Item("e", "6")}),
      Section("C", {Item("a", "7"), Item("d", "8")}),
  };
  const TA4S all = BuildMaster(lists, {true, true, true}).ToItems();
  const TA4S withoutB = BuildMaster(lists, {true, false, true}).ToItems();
  TA4S expected;
  // Filtering keeps the order of the full list, so the remaining d entries must still come as 2,
  // 3, 8.
  for (const TTLitem& item : all)
    if (item.Sect != "B") expected.push_back(item);
  EXPECT_EQ(withoutB, expected);
  EXPECT_EQ(BuildMaster(lists, {true, true, true}).ToItems(), all);
  // An empty section changes nothing.
  lists.push_back(Section("D", {}));
  EXPECT_EQ(BuildMaster(lists, {true, true, true, true}).ToItems(), all);
}

TEST(MergeListTest, EntriesAlreadyInTheMasterListStayFirst) {
  // B's c has Tran 0, below 2 and 3, yet it must go behind both.
  TA4S master = {Item("a", "1", "", "A"), Item("c", "2", "", "A"), Item("c", "3", "", "A")};
  MergeList(master, Section("B", {Item("b", "0"), Item("c", "0"), Item("d", "0")}));
  const TA4S expected = {Item("a", "1", "", "A"), Item("b", "0", "", "B"), Item("c", "2", "", "A"),
                         Item("c", "3", "", "A"), Item("c", "0", "", "B"), Item("d", "0", "", "B")};
  EXPECT_EQ(master, expected);
  MergeList(master, Section("E", {}));
  EXPECT_EQ(master, expected);
}

}  // namespace
