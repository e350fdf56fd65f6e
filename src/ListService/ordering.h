// Ordering of one section and the merge of the enabled sections into the master list.
// Strings compare byte by byte as unsigned values (std::string's operator< does exactly
// that); no case folding, no locale.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ListService/ttl_types.h"

// Orders `list.Items` by (Orig, Tran) and drops repeated pairs, keeping of each group of equal
// pairs the very entry that a selection sort with exchange brings to the front. O(n log n).
void SortList(TTLlist& list);
// The same for a section's entries on their own; needs nothing else of the section, so it may
// run on any thread for entries that no other thread touches.
void SortItems(TTLitems& items);

// Inserts copies of the ordered section's entries into `master` by Orig; on equal Orig the
// entries already in `master` stay first.
void MergeList(TA4S& master, const TTLlist& list);

// One entry of the master list: which section, which entry of it.
struct TItemRef {
  uint32_t Section;
  uint32_t Item;
  friend bool operator==(const TItemRef&, const TItemRef&) = default;
};

// The master list: the enabled sections' entries by Orig, then section order, then the
// section's own order. Refers to the sections' entries instead of copying them; the sections
// must outlive it and must not change while it is in use.
class TMaster {
 public:
  using TRefs = std::vector<TItemRef>;

  TMaster() = default;
  TMaster(const TTLarray* lists, TRefs refs)
      : Lists(lists), Refs(std::make_shared<const TRefs>(std::move(refs))) {}

  // The number of entries; a default-made list has none (and no sections).
  size_t size() const { return AllRefs().size(); }
  bool empty() const { return AllRefs().empty(); }
  // A copy of the entry at `pos` (below size()).
  TTLitem operator[](size_t pos) const {
    const TItemRef& r = (*Refs)[pos];
    return (*Lists)[r.Section].Items[r.Item];
  }
  // Its fields as views into its section.
  std::string_view Orig(size_t pos) const { return Items(pos).Orig((*Refs)[pos].Item); }
  std::string_view Tran(size_t pos) const { return Items(pos).Tran((*Refs)[pos].Item); }
  const std::string& Sect(size_t pos) const { return Items(pos).Sect(); }
  // Which section and entry the entry at `pos` is.
  const TItemRef& Ref(size_t pos) const { return (*Refs)[pos]; }
  // The sections the entries refer into; null for a default-made (empty) master list.
  const TTLarray* Sections() const { return Lists; }
  // Every ref, in master order.
  const TRefs& AllRefs() const { return Refs ? *Refs : NoRefs(); }
  // The same refs, kept alive for as long as the caller holds them (they never change), so
  // that another thread may read them while this master list is replaced.
  std::shared_ptr<const TRefs> SharedRefs() const {
    return Refs ? Refs : std::make_shared<const TRefs>();
  }

  // Copies of the entries, for tests and small lists.
  TA4S ToItems() const;

 private:
  const TTLitems& Items(size_t pos) const { return (*Lists)[(*Refs)[pos].Section].Items; }
  static const TRefs& NoRefs() {
    static const TRefs none;
    return none;
  }

  const TTLarray* Lists = nullptr;
  std::shared_ptr<const TRefs> Refs;
};

// Builds the master list from the sections whose flag in `enabled` is set (missing flags count
// as not set). For sections ordered by SortList, the same result as MergeList of each enabled
// section in turn, in O(N log k).
TMaster BuildMaster(const TTLarray& lists, const std::vector<bool>& enabled);

// The master list `old` once section `section` of `lists` holds new (ordered) entries: the
// refs to its old entries leave, its new entries come in at their places when `enabled`, every
// other ref stays. `old` must have been built over `lists` with the other sections as they are
// now. The same result as BuildMaster with the same flags, in one pass over `old`.
TMaster ReplaceSection(const TMaster& old, const TTLarray& lists, size_t section, bool enabled);
// The refs of ReplaceSection for master refs `old` and the section's new entries `items`, which
// need not be in `lists` yet: `lists` gives the other sections' entries. Reads nothing else, so
// it may run on any thread while those stay unchanged.
std::vector<TItemRef> ReplaceSectionRefs(const std::vector<TItemRef>& old, const TTLarray& lists,
                                         size_t section, const TTLitems& items, bool enabled);
