// Glossary entries as the term check reads them: Windows-1250 views, read in place, so that a
// million-entry glossary is not copied to be checked.
#pragma once

#include <cstddef>
#include <string_view>

class TCheckEntryView {
 public:
  virtual ~TCheckEntryView() = default;
  virtual size_t size() const = 0;
  // The fields of entry `i` (below size()), valid for as long as this view lives.
  virtual std::string_view Orig(size_t i) const = 0;
  virtual std::string_view Tran(size_t i) const = 0;
  virtual std::string_view Sect(size_t i) const = 0;
};
