#include "ListService/ttl_types.h"

#include <string_view>

// `line` is a copy: it may be one of `fields`, which the loop overwrites.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void SplitFields(std::string line, TStringArray& fields, char sep) {
  const size_t n = fields.size();
  if (n == 0) return;
  std::string_view rest(line);
  for (size_t k = 0; k + 1 < n; ++k) {
    const size_t at = rest.find(sep);
    if (at == std::string_view::npos) {
      fields[k].assign(rest);
      rest = {};
    } else {
      fields[k].assign(rest.substr(0, at));
      rest.remove_prefix(at + 1);
    }
  }
  fields[n - 1].assign(rest);
}
