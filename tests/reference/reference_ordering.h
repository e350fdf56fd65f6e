// Literal versions of the section ordering and the master-list merge: selection with
// exchange followed by the removal of repeats (O(n²)), and the backward merge of one section
// at a time. They define the results that the fast versions must reproduce exactly.
#pragma once

#include <vector>

#include "ListService/ttl_types.h"

namespace reference {

// Selection sort with exchange by (Orig, Tran), then drops each entry whose pair equals the
// last one kept.
void SortList(TTLlist& list);

// Backward merge of the section's entries into `master` by Orig; on equal Orig the entries
// already in `master` come first.
void MergeList(TA4S& master, const TTLlist& list);

// Merges every section whose flag is set, first to last, into an empty list.
TA4S BuildMaster(const TTLarray& lists, const std::vector<bool>& enabled);

}  // namespace reference
