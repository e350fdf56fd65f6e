// Every scan path against a plain find over the normal form, on short alphabets where
// candidates and overlapping occurrences are common, with the caller skipping ahead after each hit.
#include "search/substring_scan.h"

#include "reference/reference_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using search_detail::ScanPadding;
using search_detail::TScanPath;

// Takes `path` for its lifetime.
struct TScanPathChoice {
  explicit TScanPathChoice(TScanPath path) { search_detail::ScanPathInUse() = path; }
  ~TScanPathChoice() { search_detail::ScanPathInUse() = Before; }
  TScanPathChoice(const TScanPathChoice&) = delete;
  TScanPathChoice& operator=(const TScanPathChoice&) = delete;
  const TScanPath Before = search_detail::ScanPathInUse();
};

// Where the caller goes on after a hit at pos: sometimes just past it, sometimes far.
size_t Resume(size_t pos) { return pos + 1 + (pos * 2654435761u) % 70; }

// Occurrences of the normalised needle in the normalised haystack.
std::vector<size_t> Expected(std::string_view rawHay, std::string_view needle) {
  const std::string hay = reference::NormalForm(std::string(rawHay));
  std::vector<size_t> hits;
  for (size_t from = 0;;) {
    const size_t pos = hay.find(needle, from);
    if (pos == std::string_view::npos) return hits;
    hits.push_back(pos);
    from = Resume(pos);
  }
}

template <class Scan>
std::vector<size_t> Collect(Scan scan, const std::string& padded, size_t size,
                            std::string_view needle) {
  std::vector<size_t> hits;
  auto onHit = [&hits](size_t pos) {
    hits.push_back(pos);
    return Resume(pos);
  };
  scan(padded.data(), size, search_detail::TFoldedWord(needle), onHit);
  return hits;
}

TEST(SubstringScanTest, SameAsFind) {
  std::mt19937 rng(7);
  auto below = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  // Letters of both cases, the non-letters 0x40 and 0x60 that differ from each other by 0x20
  // too, and a letter above 127 in both cases (never folded).
  const std::string alphabet =
      "aAb\n\xE8@`\xC8"
      "B";
  for (int round = 0; round < 3000; ++round) {
    std::string hay;
    for (size_t n = below(200); n > 0; --n)
      hay.push_back(alphabet[below(below(alphabet.size() - 1) + 2)]);
    std::string needle;
    for (size_t n = below(6) + 1; n > 0; --n) needle.push_back(alphabet[below(4)]);
    if (below(5) == 0 && !hay.empty()) needle = hay.substr(below(hay.size()), below(40) + 1);
    needle = reference::NormalForm(needle);
    const size_t size = hay.size();
    const std::string padded = hay + std::string(ScanPadding, needle.back());
    SCOPED_TRACE("hay '" + hay + "' needle '" + needle + "'");

    const std::vector<size_t> want = Expected(hay, needle);
    auto generic = [](const char* h, size_t n, const search_detail::TFoldedWord& nd, auto& onHit) {
      search_detail::ScanOccurrences(h, n, nd, onHit);
    };
    for (TScanPath path : {TScanPath::Plain, TScanPath::Sse2, TScanPath::Avx2}) {
      if (!search_detail::ScanPathAvailable(path)) continue;
      SCOPED_TRACE("path " + std::to_string(static_cast<int>(path)));
      TScanPathChoice choice(path);
      ASSERT_EQ(Collect(generic, padded, size, needle), want);
    }
  }
}

}  // namespace
