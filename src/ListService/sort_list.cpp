#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ListService/ordering.h"
#include "ListService/string_prefix.h"

namespace {

// (Orig, Tran) compared byte-wise; <0, 0 or >0.
int ComparePairs(const TTLitems& items, uint32_t a, uint32_t b) {
  if (const int c = items.Orig(a).compare(items.Orig(b)); c != 0) return c;
  return items.Tran(a).compare(items.Tran(b));
}

// The entries grouped by equal (Orig, Tran), groups in increasing pair order, each group's
// positions increasing; Rank[p] is the group of the entry at position p.
struct TGroups {
  std::vector<uint32_t> Positions;  // group g is Positions[GroupBegin[g] .. GroupBegin[g + 1])
  std::vector<uint32_t> GroupBegin;
  std::vector<uint32_t> Rank;
};

struct TKey {
  uint64_t Prefix;
  uint32_t Pos;
};

// Stable LSD radix sort of the keys by Prefix, a byte per pass; passes where every key has the
// same byte are skipped.
void RadixSortByPrefix(std::vector<TKey>& keys) {
  const size_t n = keys.size();
  std::vector<uint32_t> counts(size_t{8} * 256, 0);
  for (const TKey& k : keys)
    for (size_t d = 0; d < 8; ++d) ++counts[256 * d + ((k.Prefix >> (8 * d)) & 0xFF)];
  std::vector<TKey> spare(n);
  for (size_t d = 0; d < 8; ++d) {
    uint32_t* count = &counts[256 * d];
    if (count[(keys[0].Prefix >> (8 * d)) & 0xFF] == n) continue;
    uint32_t sum = 0;
    for (int b = 0; b < 256; ++b) sum += std::exchange(count[b], sum);
    for (const TKey& k : keys) spare[count[(k.Prefix >> (8 * d)) & 0xFF]++] = k;
    keys.swap(spare);
  }
}

TGroups GroupPairs(const TTLitems& items) {
  const size_t n = items.size();
  std::vector<TKey> keys(n);
  for (size_t p = 0; p < n; ++p) keys[p] = {Prefix(items.Orig(p)), static_cast<uint32_t>(p)};
  RadixSortByPrefix(keys);
  // Keys with equal prefixes are then put in full pair order, ties by position, looking at the
  // next eight bytes of Orig first; that also tells where a new pair begins.
  std::vector<uint8_t> newPair(n, 1);
  std::vector<TKey> run;
  for (size_t from = 0, to; from < n; from = to) {
    for (to = from + 1; to < n && keys[to].Prefix == keys[from].Prefix;) ++to;
    if (to - from == 1) continue;
    run.assign(keys.begin() + static_cast<ptrdiff_t>(from),
               keys.begin() + static_cast<ptrdiff_t>(to));
    for (TKey& k : run) k.Prefix = Prefix(items.Orig(k.Pos), 8);
    std::sort(run.begin(), run.end(), [&items](const TKey& a, const TKey& b) {
      if (a.Prefix != b.Prefix) return a.Prefix < b.Prefix;
      const int c = ComparePairs(items, a.Pos, b.Pos);
      return c != 0 ? c < 0 : a.Pos < b.Pos;
    });
    for (size_t r = 0; r < run.size(); ++r) {
      keys[from + r].Pos = run[r].Pos;
      if (r > 0)
        newPair[from + r] = run[r].Prefix != run[r - 1].Prefix ||
                            ComparePairs(items, run[r].Pos, run[r - 1].Pos) != 0;
    }
  }

  TGroups groups;
  groups.Positions.resize(n);
  groups.Rank.resize(n);
  groups.GroupBegin.reserve(n + 1);
  for (size_t q = 0; q < n; ++q) {
    if (newPair[q]) groups.GroupBegin.push_back(static_cast<uint32_t>(q));
    groups.Positions[q] = keys[q].Pos;
    groups.Rank[keys[q].Pos] = static_cast<uint32_t>(groups.GroupBegin.size() - 1);
  }
  groups.GroupBegin.push_back(static_cast<uint32_t>(n));
  return groups;
}

// Restores the min-heap order of h[0 .. size) after h[0] was replaced.
void SiftDown(uint32_t* h, uint32_t size) {
  uint32_t at = 0;
  const uint32_t v = h[0];
  for (;;) {
    uint32_t child = 2 * at + 1;
    if (child >= size) break;
    if (child + 1 < size && h[child + 1] < h[child]) ++child;
    if (h[child] >= v) break;
    h[at] = h[child];
    at = child;
  }
  h[at] = v;
}

// For each group, in pair order, the original position of the entry that the selection with
// exchange brings to the group's first place.
//
// At step i the candidate ends at the lowest position from i on that holds the smallest
// remaining pair, since it moves only to a strictly smaller entry; the groups come up in
// pair order, one step per entry. So each group keeps a min-heap of the positions its entries
// hold now: a step takes the top of the current group's heap (m), and the entry at i, whose
// group has i as its lowest position, moves to m.
std::vector<uint32_t> SelectionSurvivors(TGroups& groups) {
  const uint32_t groupCount = static_cast<uint32_t>(groups.GroupBegin.size() - 1);
  std::vector<uint32_t> heapSize(groupCount);
  for (uint32_t g = 0; g < groupCount; ++g)
    heapSize[g] = groups.GroupBegin[g + 1] - groups.GroupBegin[g];
  std::vector<uint32_t>& groupAt = groups.Rank;   // group of the entry now at each position
  std::vector<uint32_t> entryAt(groupAt.size());  // original position of the entry now there
  for (uint32_t p = 0; p < entryAt.size(); ++p) entryAt[p] = p;

  std::vector<uint32_t> survivors(groupCount);
  uint32_t i = 0;
  for (uint32_t g = 0; g < groupCount; ++g) {
    uint32_t* heap = &groups.Positions[groups.GroupBegin[g]];
    for (bool first = true; heapSize[g] > 0; first = false, ++i) {
      const uint32_t m = heap[0];
      heap[0] = heap[--heapSize[g]];
      SiftDown(heap, heapSize[g]);
      if (m != i) {
        const uint32_t other = groupAt[i];
        uint32_t* otherHeap = &groups.Positions[groups.GroupBegin[other]];
        otherHeap[0] = m;  // its lowest position was i
        SiftDown(otherHeap, heapSize[other]);
        groupAt[m] = other;
        std::swap(entryAt[i], entryAt[m]);
      }
      if (first) survivors[g] = entryAt[i];
    }
  }
  return survivors;
}

}  // namespace

void SortItems(TTLitems& items) {
  if (items.size() <= 1) return;
  std::vector<uint32_t> survivors;
  {
    TGroups groups = GroupPairs(items);
    survivors = SelectionSurvivors(groups);
  }  // the groups are freed before the text is written again, so they add nothing to the peak
  // The survivors in pair order; the text is written again in that order, which drops the
  // repeats' bytes and puts neighbours in the order side by side for the merge and the search.
  items.Keep(std::move(survivors));
}

void SortList(TTLlist& list) { SortItems(list.Items); }
