/*
 * Sorts a section's entries, drops repeats and merges sections into one master list with plain
 * loops, every comparison going through one byte-wise routine. BuildMaster calls MergeList for
 * each enabled section over a growing list. MergeList relies on both lists being in Orig order
 * already, which SortList provides, and does not check it.
 */
#include "reference/reference_ordering.h"

#include <cstddef>
#include <string>
#include <utility>

namespace reference {

namespace {

// Byte-wise comparison on unsigned values, written out rather than borrowed from the
// library, so that the fast code's use of std::string's order is checked against it.
int CompareBytes(const std::string& a, const std::string& b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t k = 0; k < n; ++k) {
    const unsigned char x = static_cast<unsigned char>(a[k]);
    const unsigned char y = static_cast<unsigned char>(b[k]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

void SortList(TTLlist& list) {
  if (list.Items.size() <= 1) return;
  // The literal steps on plain records, which are then stored back.
  std::vector<TTLitem> items = list.Items.ToVector();
  const size_t n = items.size();
  for (size_t i = 0; i + 1 < n; ++i) {
    size_t m = i;
    for (size_t j = i + 1; j < n; ++j) {
      const int orig = CompareBytes(items[m].Orig, items[j].Orig);
      if (orig != 0) {
        if (orig > 0) m = j;
      } else if (CompareBytes(items[m].Tran, items[j].Tran) > 0) {
        m = j;
      }
    }
    if (m > i) std::swap(items[i], items[m]);
  }
  size_t k = 0;
  // k is the last entry kept. Sorting has put equal pairs side by side, so comparing with that one
  // entry is enough: A, A, B ends with k = 1, two entries.
  for (size_t j = 1; j < n; ++j) {
    if (CompareBytes(items[j].Orig, items[k].Orig) != 0 ||
        CompareBytes(items[j].Tran, items[k].Tran) != 0) {
      k = k + 1;
      items[k] = items[j];
    }
  }
  items.resize(k + 1);
  list.Items = TTLitems(items);
}

void MergeList(TA4S& master, const TTLlist& list) {
  const ptrdiff_t m = static_cast<ptrdiff_t>(master.size());
  const ptrdiff_t s = static_cast<ptrdiff_t>(list.Items.size());
  master.resize(m + s);
  ptrdiff_t i = m - 1;
  ptrdiff_t j = s - 1;
  // Filling from the back keeps unread entries intact: while j >= 0 the target i + j + 1 lies
  // beyond i. Once the section runs out, the remaining master entries are already in place.
  while (j >= 0) {
    if (i >= 0 && CompareBytes(master[i].Orig, list.Items[j].Orig) > 0) {
      master[i + j + 1] = master[i];
      i = i - 1;
    } else {
      master[i + j + 1] = list.Items[j];
      j = j - 1;
    }
  }
}

TA4S BuildMaster(const TTLarray& lists, const std::vector<bool>& enabled) {
  TA4S master;
  // A section without a flag counts as disabled.
  for (size_t i = 0; i < lists.size(); ++i)
    if (i < enabled.size() && enabled[i]) MergeList(master, lists[i]);
  return master;
}

}  // namespace reference
