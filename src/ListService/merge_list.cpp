#include <cstddef>
#include <string_view>
#include <utility>

#include "ListService/ordering.h"

void MergeList(TA4S& master, const TTLlist& list) {
  const TTLitems& items = list.Items;
  // Backward merge in place: the new places at the end fill from the back, so no entry of
  // `master` is overwritten before it has moved.
  ptrdiff_t i = static_cast<ptrdiff_t>(master.size()) - 1;
  ptrdiff_t j = static_cast<ptrdiff_t>(items.size()) - 1;
  master.resize(master.size() + items.size());
  while (j >= 0) {
    if (i >= 0 && std::string_view(master[i].Orig) > items.Orig(j)) {
      master[i + j + 1] = std::move(master[i]);
      --i;
    } else {
      master[i + j + 1] = items[j];
      --j;
    }
  }
}
