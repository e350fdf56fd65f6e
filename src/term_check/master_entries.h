// The master list's entries as the check reads them, in place: the command line and the
// window check over the sections they loaded, without copying them.
#pragma once

#include "ListService/ordering.h"
#include "term_check/check_entries.h"

class TMasterEntries : public TCheckEntryView {
 public:
  // `master` and the sections it refers into must outlive this view.
  explicit TMasterEntries(const TMaster& master) : Master(master) {}
  size_t size() const override { return Master.size(); }
  std::string_view Orig(size_t i) const override { return Master.Orig(i); }
  std::string_view Tran(size_t i) const override { return Master.Tran(i); }
  std::string_view Sect(size_t i) const override { return Master.Sect(i); }

 private:
  const TMaster& Master;
};
