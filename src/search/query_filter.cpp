#include "search/query_filter.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_set>

#include "search/query_words.h"
#include "search/search.h"
#include "search/term_match.h"

namespace search_detail {

namespace {

// The words of `q` cut at each space, one after another, without holding them.
template <class F>
bool EachWord(std::string_view q, F&& f) {
  for (size_t from = 0;;) {
    const size_t space = q.find(' ', from);
    if (!f(q.substr(from, space == std::string_view::npos ? q.size() - from : space - from)))
      return false;
    if (space == std::string_view::npos) return true;
    from = space + 1;
  }
}

}  // namespace

bool FoldedQueryWords(std::string_view q, bool fullTextSearch, size_t longestTerm,
                      std::vector<TFoldedWord>& words) {
  words.clear();
  if (!fullTextSearch) {
    if (q.empty() || q.size() > longestTerm) return false;
    words.emplace_back(q);
    return true;
  }
  if (!EachWord(q, [&](std::string_view w) { return !w.empty() && w.size() <= longestTerm; }))
    return false;
  // A term of n bytes has at most n (n + 1) / 2 distinct pieces: more distinct words than
  // that cannot all occur in one term.
  const size_t n = std::min<size_t>(longestTerm, size_t{1} << 24);
  const size_t mostWords = n * (n + 1) / 2;
  std::unordered_set<std::string_view> seen;
  std::vector<std::string_view> distinct;
  if (!EachWord(q, [&](std::string_view w) {
        if (seen.insert(w).second) distinct.push_back(w);
        return distinct.size() <= mostWords;
      }))
    return false;
  seen = {};
  // A word given twice needs one occurrence, so each is tested once; the longest word is
  // scanned for, being the rarest, and the rest are tried longest first.
  std::sort(distinct.begin(), distinct.end(), [](std::string_view a, std::string_view b) {
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  words.reserve(distinct.size());
  for (std::string_view w : distinct) words.emplace_back(w);
  return true;
}

bool HoldsAllFolded(std::string_view term, const std::vector<TFoldedWord>& words, size_t from) {
  for (size_t w = from; w < words.size(); ++w)
    if (!FoldedContains(term, words[w])) return false;
  return true;
}

}  // namespace search_detail

TQueryFilter::TQueryFilter(std::string_view boxText, const SearchOptions& options)
    : Options(options) {
  if (!options.OrigSearch && !options.TranSearch) return;
  search_detail::FoldedQueryWords(NormalForm(boxText), options.FullTextSearch, SIZE_MAX, Words);
}

void TQueryFilter::CandidateLines(const char* text, size_t size,
                                  std::vector<size_t>& starts) const {
  size_t next = 0;  // the start of the line after the last candidate
  search_detail::ScanOccurrences(text, size, Words.front(), [&](size_t pos) -> size_t {
    const void* lf = memrchr(text + next, '\n', pos - next);
    starts.push_back(lf ? static_cast<size_t>(static_cast<const char*>(lf) - text) + 1 : next);
    const void* end = std::memchr(text + pos, '\n', size - pos);
    next = end ? static_cast<size_t>(static_cast<const char*>(end) - text) + 1 : size;
    return next;
  });
}

bool TQueryFilter::Accepts(std::string_view orig, std::string_view tran) const {
  if (Words.empty()) return false;
  const auto matches = [&](std::string_view term) {
    return Options.FullTextSearch ? search_detail::HoldsAllFolded(term, Words)
                                  : search_detail::FoldedBeginsWith(term, Words.front());
  };
  return (Options.OrigSearch && matches(orig)) || (Options.TranSearch && matches(tran));
}
