// Matching one normalised term against a normalised query: the words of a contains-mode
// query and the two tests. Internal to the search; both sides are already in normal form.
#pragma once

#include <string_view>
#include <vector>

namespace search_detail {

// The query cut at every space: k spaces give k + 1 words, some maybe empty.
std::vector<std::string_view> CutWords(std::string_view q);

// Prefix mode: `t` begins with `q`.
bool BeginsWith(std::string_view t, std::string_view q);

// Contains mode: every word is non-empty and occurs somewhere in `t`.
bool HoldsAllWords(std::string_view t, const std::vector<std::string_view>& words);

}  // namespace search_detail
