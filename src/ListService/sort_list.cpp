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

// The entries grouped by equal (Orig, Tran), groups in increasing pair order, each group's
// positions increasing; Rank[p] is the group of the entry at position p.
struct TGroups {
  std::vector<uint32_t> Positions;  // group g is Positions[GroupBegin[g] .. GroupBegin[g + 1])
  std::vector<uint32_t> GroupBegin;
  std::vector<uint32_t> Rank;
};

// A prefix and a position in 12 bytes (a uint64_t member would pad it to 16): the keys and
// the radix sort's spare copy are the largest arrays of the ordering.
struct TKey {
  uint32_t High;
  uint32_t Low;
  uint32_t Pos;

  TKey() = default;
  TKey(uint64_t prefix, uint32_t pos)
      : High(static_cast<uint32_t>(prefix >> 32)), Low(static_cast<uint32_t>(prefix)), Pos(pos) {}
  uint64_t Prefix() const { return (uint64_t{High} << 32) | Low; }
  void SetPrefix(uint64_t prefix) {
    High = static_cast<uint32_t>(prefix >> 32);
    Low = static_cast<uint32_t>(prefix);
  }
  unsigned Byte(int d) const { return ((d < 4 ? Low : High) >> (8 * (d % 4))) & 0xFF; }
};
static_assert(sizeof(TKey) == 12);

// Stable LSD radix sort of the keys by Prefix, a byte per pass; passes where every key has the
// same byte are skipped.
void RadixSortByPrefix(std::vector<TKey>& keys) {
  const size_t n = keys.size();
  std::vector<uint32_t> counts(size_t{8} * 256, 0);
  for (const TKey& k : keys)
    for (int d = 0; d < 8; ++d) ++counts[size_t{256} * static_cast<size_t>(d) + k.Byte(d)];
  std::vector<TKey> spare;
  for (int d = 0; d < 8; ++d) {
    uint32_t* count = &counts[size_t{256} * static_cast<size_t>(d)];
    if (count[keys[0].Byte(d)] == n) continue;
    if (spare.empty()) spare.resize(n);
    uint32_t sum = 0;
    for (int b = 0; b < 256; ++b) sum += std::exchange(count[b], sum);
    for (const TKey& k : keys) spare[count[k.Byte(d)]++] = k;
    keys.swap(spare);
  }
}

// One entry of a run being refined: eight bytes of one field from the run's depth on (zeros
// past its end), how many bytes the field has from there (9 standing for more than eight), the
// entry's position, and where its two terms lie in the text, read from its record once.
struct TRunEntry {
  uint64_t Bytes;
  uint32_t Rest;
  uint32_t Pos;
  uint32_t Orig;
  uint32_t OrigLen;
  uint32_t Tran;
  uint32_t TranLen;

  // Byte-wise order of the field's rest, then position.
  bool operator<(const TRunEntry& o) const {
    if (Bytes != o.Bytes) return Bytes < o.Bytes;
    if (Rest != o.Rest) return Rest < o.Rest;
    return Pos < o.Pos;
  }
};

// Entries [From, To) of a run that agree in Orig, and in Tran too when OnTran, up to Depth
// bytes of the field looked at.
struct TPart {
  uint32_t From;
  uint32_t To;
  bool OnTran;
  size_t Depth;
};

// Puts each run of keys with equal Orig prefixes into full pair order, ties by position, and
// clears `newPair` where an entry has the same pair as the one before it. A run is ordered by
// the next eight bytes of its field; the parts that still agree go on eight bytes deeper, or
// with Tran once Orig has ended, so no comparison reads a term from its start again. The parts
// wait on a list, not the call stack: terms can be very long.
// The runs in keys [begin, end), which starts and ends at a run's edge.
void RefineRuns(const TTLitems& items, std::vector<TKey>& keys, std::vector<uint8_t>& newPair,
                size_t begin, size_t end) {
  const size_t n = end;
  const char* const text = items.TextData();
  std::vector<TPart> work;
  std::vector<TRunEntry> run;
  for (size_t from = begin, to; from < n; from = to) {
    for (to = from + 1; to < n && keys[to].Prefix() == keys[from].Prefix();) ++to;
    if (to - from == 1) continue;
    // The first look at Orig has its bytes in the keys already; only its length is new.
    run.clear();
    constexpr size_t kAhead = 8;
    for (size_t q = from; q < to; ++q) {
      if (q + kAhead < to) items.PrefetchEntry(keys[q + kAhead].Pos);
      const uint32_t pos = keys[q].Pos;
      const size_t origLen = items.Orig(pos).size();
      run.push_back({keys[q].Prefix(), static_cast<uint32_t>(std::min<size_t>(origLen, 9)), pos,
                     static_cast<uint32_t>(items.LineStart(pos)), static_cast<uint32_t>(origLen),
                     static_cast<uint32_t>(items.TranStart(pos)),
                     static_cast<uint32_t>(items.Tran(pos).size())});
    }
    work.push_back({0, static_cast<uint32_t>(run.size()), false, 0});
    for (bool first = true; !work.empty(); first = false) {
      const TPart r = work.back();
      work.pop_back();
      const auto partBegin = run.begin() + r.From;
      const auto partEnd = run.begin() + r.To;
      if (!first)
        for (auto e = partBegin; e != partEnd; ++e) {
          const std::string_view field = r.OnTran ? std::string_view(text + e->Tran, e->TranLen)
                                                  : std::string_view(text + e->Orig, e->OrigLen);
          // The field is longer than Depth: its part at Depth - 8 had more than eight bytes.
          e->Bytes = Prefix(field, r.Depth);
          e->Rest = static_cast<uint32_t>(std::min<size_t>(field.size() - r.Depth, 9));
        }
      std::sort(partBegin, partEnd);
      for (uint32_t a = r.From, b; a < r.To; a = b) {
        for (b = a + 1; b < r.To && run[b].Bytes == run[a].Bytes && run[b].Rest == run[a].Rest;)
          ++b;
        if (b - a == 1) continue;
        if (run[a].Rest > 8)
          work.push_back({a, b, r.OnTran, r.Depth + 8});
        else if (!r.OnTran)
          work.push_back({a, b, true, 0});
        else
          std::fill(newPair.begin() + static_cast<std::ptrdiff_t>(from + a) + 1,
                    newPair.begin() + static_cast<std::ptrdiff_t>(from + b), uint8_t{0});
      }
    }
    for (size_t q = 0; q < run.size(); ++q) keys[from + q].Pos = run[q].Pos;
  }
}

// RefineRuns over all keys; a big section's runs are shared out to a few threads, each
// taking a stretch of whole runs (the runs are independent, so the result is the same).
void RefineRunsInParallel(const TTLitems& items, std::vector<TKey>& keys,
                          std::vector<uint8_t>& newPair) {
  const size_t n = keys.size();
  constexpr size_t kEntriesPerThread = size_t{1} << 17;
  const size_t threads = std::min<size_t>(
      {n / kEntriesPerThread + 1, std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u)});
  std::vector<size_t> edge{0};
  for (size_t t = 1; t < threads; ++t) {
    size_t at = std::max(edge.back(), t * n / threads);
    while (at > 0 && at < n && keys[at].Prefix() == keys[at - 1].Prefix()) ++at;
    edge.push_back(at);
  }
  edge.push_back(n);
  std::vector<std::future<void>> helpers;
  for (size_t t = 1; t < threads; ++t)
    helpers.push_back(std::async(
        std::launch::async, [&, t] { RefineRuns(items, keys, newPair, edge[t], edge[t + 1]); }));
  RefineRuns(items, keys, newPair, edge[0], edge[1]);
  for (std::future<void>& helper : helpers) helper.get();  // passes on a helper's exception
}

TGroups GroupPairs(const TTLitems& items) {
  const size_t n = items.size();
  std::vector<TKey> keys(n);
  for (size_t p = 0; p < n; ++p) keys[p] = TKey(Prefix(items.Orig(p)), static_cast<uint32_t>(p));
  RadixSortByPrefix(keys);
  // Keys with equal prefixes are then put in full pair order, ties by position; that also
  // tells where a new pair begins.
  std::vector<uint8_t> newPair(n, 1);
  RefineRunsInParallel(items, keys, newPair);

  TGroups groups;
  groups.Positions.resize(n);
  for (size_t q = 0; q < n; ++q) groups.Positions[q] = keys[q].Pos;
  keys = {};
  size_t groupCount = 0;
  for (size_t q = 0; q < n; ++q) groupCount += newPair[q];
  groups.Rank.resize(n);
  groups.GroupBegin.reserve(groupCount + 1);
  for (size_t q = 0; q < n; ++q) {
    if (newPair[q]) groups.GroupBegin.push_back(static_cast<uint32_t>(q));
    groups.Rank[groups.Positions[q]] = static_cast<uint32_t>(groups.GroupBegin.size() - 1);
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

// For each entry, the place in pair order of its group when it is the entry that the
// selection with exchange brings to the group's first place, else Dropped.
//
// At step i the candidate ends at the lowest position from i on that holds the smallest
// remaining pair, since it moves only to a strictly smaller entry; the groups come up in
// pair order, one step per entry. So each group keeps a min-heap of the positions its entries
// hold now: a step takes the top of the current group's heap (m), and the entry at i, whose
// group has i as its lowest position, moves to m.
std::vector<uint32_t> SurvivorRanks(TGroups& groups) {
  const uint32_t groupCount = static_cast<uint32_t>(groups.GroupBegin.size() - 1);
  std::vector<uint32_t> heapSize(groupCount);
  for (uint32_t g = 0; g < groupCount; ++g)
    heapSize[g] = groups.GroupBegin[g + 1] - groups.GroupBegin[g];
  std::vector<uint32_t>& groupAt = groups.Rank;   // group of the entry now at each position
  std::vector<uint32_t> entryAt(groupAt.size());  // original position of the entry now there
  for (uint32_t p = 0; p < entryAt.size(); ++p) entryAt[p] = p;

  std::vector<uint32_t> ranks(groupAt.size(), TTLitems::Dropped);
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
      if (first) ranks[entryAt[i]] = g;
    }
  }
  return ranks;
}

}  // namespace

void SortItems(TTLitems& items) {
  if (items.size() <= 1) return;
  std::vector<uint32_t> ranks;
  size_t kept = 0;
  {
    TGroups groups = GroupPairs(items);
    kept = groups.GroupBegin.size() - 1;
    ranks = SurvivorRanks(groups);
  }  // the groups are freed before the text is written again, so they add nothing to the peak
  // The survivors in pair order; the text is written again in that order, which drops the
  // repeats' bytes and puts neighbours in the order side by side for the merge and the search.
  items.KeepRanked(std::move(ranks), kept);
}

void SortList(TTLlist& list) { SortItems(list.Items); }
