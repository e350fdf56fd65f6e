#include <algorithm>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ListService/ordering.h"
#include "ListService/string_prefix.h"

namespace {

// Winner tree over the cursors of the enabled sections, leaves in section order. The root
// names the cursor whose entry comes next: the smallest Orig, and on equal Orig the earlier
// section, which is what merging the sections one after another gives.
class TMergeTree {
 public:
  // Merges entries [from[l], to[l]) of each section sections[l].
  TMergeTree(const TTLarray& lists, const std::vector<uint32_t>& sections,
             const std::vector<uint32_t>& from, const std::vector<uint32_t>& to)
      : Lists(lists) {
    while (Leaves < sections.size()) Leaves *= 2;
    Cursors.resize(Leaves);
    for (size_t l = 0; l < sections.size(); ++l) {
      Cursors[l].Section = sections[l];
      Cursors[l].Item = from[l];
      Cursors[l].End = to[l];
      Load(Cursors[l]);
    }
    Win.resize(2 * Leaves);
    for (size_t l = 0; l < Leaves; ++l) Win[Leaves + l] = static_cast<uint32_t>(l);
    for (size_t v = Leaves - 1; v >= 1; --v) Win[v] = Better(Win[2 * v], Win[2 * v + 1]);
  }

  bool Empty() const { return !Cursors[Win[1]].Live; }

  // The next entry of the merge; moves its section's cursor on.
  TItemRef Pop() {
    const uint32_t leaf = Win[1];
    TCursor& c = Cursors[leaf];
    const TItemRef ref{c.Section, c.Item};
    ++c.Item;
    Load(c);
    for (size_t v = (Leaves + leaf) / 2; v >= 1; v /= 2)
      Win[v] = Better(Win[2 * v], Win[2 * v + 1]);
    return ref;
  }

 private:
  struct TCursor {
    uint64_t Prefix = 0;   // bytes 0-7 of Orig
    uint64_t Prefix2 = 0;  // bytes 8-15
    uint32_t Section = 0;
    uint32_t Item = 0;
    uint32_t End = 0;
    bool Live = false;
  };

  void Load(TCursor& c) const {
    const TTLitems& items = Lists[c.Section].Items;
    c.Live = c.Item < c.End;
    if (!c.Live) return;
    const std::string_view orig = items.Orig(c.Item);
    c.Prefix = Prefix(orig);
    c.Prefix2 = Prefix(orig, 8);
  }

  std::string_view Orig(const TCursor& c) const { return Lists[c.Section].Items.Orig(c.Item); }

  // Ties go to the left leaf, the earlier section.
  uint32_t Better(uint32_t left, uint32_t right) const {
    const TCursor& a = Cursors[left];
    const TCursor& b = Cursors[right];
    if (!b.Live) return left;
    if (!a.Live) return right;
    if (a.Prefix != b.Prefix) return b.Prefix < a.Prefix ? right : left;
    if (a.Prefix2 != b.Prefix2) return b.Prefix2 < a.Prefix2 ? right : left;
    return Orig(b) < Orig(a) ? right : left;
  }

  const TTLarray& Lists;
  std::vector<TCursor> Cursors;
  std::vector<uint32_t> Win;
  size_t Leaves = 1;
};

}  // namespace

TA4S TMaster::ToItems() const {
  TA4S items;
  items.reserve(size());
  for (size_t p = 0; p < size(); ++p) items.push_back((*this)[p]);
  return items;
}

TMaster BuildMaster(const TTLarray& lists, const std::vector<bool>& enabled) {
  std::vector<uint32_t> sections;
  size_t total = 0;
  for (size_t s = 0; s < lists.size() && s < enabled.size(); ++s) {
    if (!enabled[s]) continue;
    sections.push_back(static_cast<uint32_t>(s));
    total += lists[s].Items.size();
  }
  if (sections.empty()) return TMaster(&lists, {});

  // A big merge is cut into parts at a few Orig values taken from the biggest section: each
  // section's entries below a cut value lie before its entries from it on, so every part is
  // one merge of its own, written to its own place, with entries of equal Orig in one part.
  constexpr size_t kEntriesPerPart = size_t{1} << 18;
  const size_t parts = std::min<size_t>(
      {total / kEntriesPerPart + 1, std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u)});
  uint32_t biggest = sections[0];
  for (const uint32_t s : sections)
    if (lists[s].Items.size() > lists[biggest].Items.size()) biggest = s;
  // cut[t][l]: where part t starts in section sections[l].
  std::vector<std::vector<uint32_t>> cut(parts + 1, std::vector<uint32_t>(sections.size(), 0));
  for (size_t l = 0; l < sections.size(); ++l)
    cut[parts][l] = static_cast<uint32_t>(lists[sections[l]].Items.size());
  for (size_t t = 1; t < parts; ++t) {
    const TTLitems& big = lists[biggest].Items;
    const std::string_view value = big.Orig(t * big.size() / parts);
    for (size_t l = 0; l < sections.size(); ++l) {
      const TTLitems& items = lists[sections[l]].Items;
      uint32_t lo = cut[t - 1][l], hi = static_cast<uint32_t>(items.size());
      while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        if (items.Orig(mid) < value)
          lo = mid + 1;
        else
          hi = mid;
      }
      cut[t][l] = lo;
    }
  }
  std::vector<TItemRef> refs(total);
  const auto merge = [&](size_t t) {
    size_t at = 0;
    for (const uint32_t start : cut[t]) at += start;
    TMergeTree tree(lists, sections, cut[t], cut[t + 1]);
    while (!tree.Empty()) refs[at++] = tree.Pop();
  };
  std::vector<std::future<void>> helpers;
  for (size_t t = 1; t < parts; ++t) helpers.push_back(std::async(std::launch::async, merge, t));
  merge(0);
  for (std::future<void>& helper : helpers) helper.get();  // passes on a helper's exception
  return TMaster(&lists, std::move(refs));
}

TMaster ReplaceSection(const TMaster& old, const TTLarray& lists, size_t section, bool enabled) {
  return TMaster(&lists,
                 ReplaceSectionRefs(old.AllRefs(), lists, section, lists[section].Items, enabled));
}

std::vector<TItemRef> ReplaceSectionRefs(const std::vector<TItemRef>& old, const TTLarray& lists,
                                         size_t section, const TTLitems& items, bool enabled) {
  const size_t n = enabled ? items.size() : 0;
  std::vector<TItemRef> refs;
  refs.reserve(old.size() + n);
  const auto s = static_cast<uint32_t>(section);
  uint32_t k = 0;
  for (const TItemRef& ref : old) {
    if (ref.Section == s) continue;
    if (k < n) {
      // Master order: by Orig, then by section; the new entries are already in their own order.
      const std::string_view orig = lists[ref.Section].Items.Orig(ref.Item);
      while (k < n) {
        const int c = items.Orig(k).compare(orig);
        if (c > 0 || (c == 0 && s > ref.Section)) break;
        refs.push_back({s, k++});
      }
    }
    refs.push_back(ref);
  }
  while (k < n) refs.push_back({s, k++});
  return refs;
}
