/*
 * Tests one term against a query already in normal form: Matches folds a copy of the term, then
 * compares its beginning or looks for each word.
 */
#include <string>
#include <string_view>
#include <vector>

#include "search/search.h"
#include "search/term_match.h"

namespace search_detail {

// The views point into the text behind `q`, which must outlive them; "A " gives "A" and an empty
// word.
std::vector<std::string_view> CutWords(std::string_view q) {
  std::vector<std::string_view> words;
  size_t from = 0;
  for (;;) {
    const size_t space = q.find(' ', from);
    if (space == std::string_view::npos) break;
    words.push_back(q.substr(from, space - from));
    from = space + 1;
  }
  words.push_back(q.substr(from));
  return words;
}

// substr stops at the end of a shorter `t`, which then compares unequal.
bool BeginsWith(std::string_view t, std::string_view q) { return t.substr(0, q.size()) == q; }

bool HoldsAllWords(std::string_view t, const std::vector<std::string_view>& words) {
  // find would report an empty word at 0, hence its own test.
  for (std::string_view word : words)
    if (word.empty() || t.find(word) == std::string_view::npos) return false;
  return true;
}

}  // namespace search_detail

std::string NormalForm(std::string_view text) {
  std::string out(text);
  MakeNormalForm(out);
  return out;
}

void MakeNormalForm(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
}

bool Matches(std::string_view term, std::string_view q, bool fullTextSearch) {
  const std::string t = NormalForm(term);
  if (!fullTextSearch) return search_detail::BeginsWith(t, q);
  return search_detail::HoldsAllWords(t, search_detail::CutWords(q));
}
