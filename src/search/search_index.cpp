#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "search/search.h"
#include "search/substring_scan.h"
#include "search/term_match.h"

namespace {

using search_detail::HoldsAllWords;

// Bit p of a bitmap over master positions.
bool TestBit(const std::vector<uint64_t>& bits, uint32_t p) {
  return (bits[p >> 6] >> (p & 63)) & 1;
}
// Sets bit p of a bitmap over master positions.
void SetBit(std::vector<uint64_t>& bits, uint32_t p) { bits[p >> 6] |= uint64_t{1} << (p & 63); }

// The last term k' >= k with start[k'] <= pos, given start[k] <= pos < start[termCount].
// Hits come in increasing order and are usually close, so gallop from the previous term.
size_t TermAt(const std::vector<size_t>& start, size_t termCount, size_t k, size_t pos) {
  size_t step = 1;
  while (k + step < termCount && start[k + step] <= pos) {
    k += step;
    step <<= 1;
  }
  const size_t hi = std::min(k + step, termCount);
  return static_cast<size_t>(std::upper_bound(start.begin() + k + 1, start.begin() + hi, pos) -
                             start.begin()) -
         1;
}

}  // namespace

void TSearchIndex::AddSection(size_t index, const TTLlist& section) {
  if (Sections.size() <= index) Sections.resize(index + 1);
  TSectionText& text = Sections[index];
  text = TSectionText();

  size_t bytes = 0;
  for (const TTLitem& item : section.Items) bytes += item.Orig.size() + item.Tran.size() + 2;
  text.Blob.reserve(bytes + search_detail::ScanPadding);
  text.Start.reserve(2 * section.Items.size() + 1);
  auto append = [&text](const std::string& term) {
    text.Start.push_back(text.Blob.size());
    for (char c : term) {
      if (c == '\n') text.HasLineFeed = true;
      text.Blob.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c);
    }
    text.Blob.push_back('\n');
    text.LongestTerm = std::max(text.LongestTerm, term.size());
  };
  for (const TTLitem& item : section.Items) {
    append(item.Orig);
    append(item.Tran);
  }
  text.Start.push_back(text.Blob.size());
  text.Blob.append(search_detail::ScanPadding, '\0');
  text.MasterPos.assign(section.Items.size(), NotInMaster);
}

void TSearchIndex::SetMaster(const TMaster& master) {
  Master = &master;
  // A section never added, or one whose entries changed since, is indexed before any position
  // is set: indexing it later would wipe the positions already set for it.
  if (const TTLarray* lists = master.Sections()) {
    for (size_t s = 0; s < lists->size(); ++s)
      if (s >= Sections.size() || Sections[s].MasterPos.size() != (*lists)[s].Items.size())
        AddSection(s, (*lists)[s]);
  }
  for (TSectionText& text : Sections) {
    if (!text.InMaster) continue;
    std::fill(text.MasterPos.begin(), text.MasterPos.end(), NotInMaster);
    text.InMaster = false;
  }
  for (size_t p = 0; p < master.size(); ++p) {
    const TItemRef& ref = master.Ref(p);
    TSectionText& text = Sections[ref.Section];
    text.MasterPos[ref.Item] = static_cast<uint32_t>(p);
    text.InMaster = true;
  }
}

void TSearchIndex::ContainsSearch(const TSectionText& text,
                                  const std::vector<std::string_view>& words,
                                  const SearchOptions& options, std::vector<uint64_t>& hits) const {
  const size_t items = text.MasterPos.size();
  if (text.HasLineFeed) {
    // A word could span two terms of the blob here; test term by term.
    for (size_t i = 0; i < items; ++i) {
      const uint32_t p = text.MasterPos[i];
      if (p == NotInMaster) continue;
      if ((options.OrigSearch && HoldsAllWords(text.Term(2 * i), words)) ||
          (options.TranSearch && HoldsAllWords(text.Term(2 * i + 1), words)))
        SetBit(hits, p);
    }
    return;
  }

  // No term holds '\n', so every occurrence of a word without one lies inside a single term.
  const std::string_view longest = words.front();
  if (longest.find('\n') != std::string_view::npos) return;
  const size_t termCount = 2 * items;
  size_t k = 0;
  search_detail::ScanOccurrences(
      text.Blob.data(), text.Start[termCount], longest, [&](size_t pos) -> size_t {
        k = TermAt(text.Start, termCount, k, pos);
        const bool isOrig = (k & 1) == 0;
        const uint32_t p = text.MasterPos[k / 2];
        if (p == NotInMaster) return text.Start[(k | 1) + 1];
        if (!(isOrig ? options.OrigSearch : options.TranSearch) || TestBit(hits, p))
          return text.Start[k + 1];
        const std::string_view term = text.Term(k);
        for (size_t w = 1; w < words.size(); ++w)
          if (term.find(words[w]) == std::string_view::npos) return text.Start[k + 1];
        SetBit(hits, p);
        return text.Start[(k | 1) + 1];
      });
}

void TSearchIndex::PrefixSearch(const TSectionText& text, std::string_view q,
                                const SearchOptions& options, std::vector<uint64_t>& hits) const {
  if (q.size() > text.LongestTerm) return;
  const char* blob = text.Blob.data();
  const char head = q.front();
  auto begins = [&](size_t k) {
    const size_t s = text.Start[k];
    return text.Start[k + 1] - s > q.size() && blob[s] == head &&
           std::memcmp(blob + s, q.data(), q.size()) == 0;
  };
  const size_t items = text.MasterPos.size();
  for (size_t i = 0; i < items; ++i) {
    const uint32_t p = text.MasterPos[i];
    if (p == NotInMaster) continue;
    if ((options.OrigSearch && begins(2 * i)) || (options.TranSearch && begins(2 * i + 1)))
      SetBit(hits, p);
  }
}

TSearchResult TSearchIndex::Search(std::string_view query, const SearchOptions& options) const {
  TSearchResult result;
  if (Master == nullptr || Master->empty()) return result;
  if (query.empty()) {
    result.Found.resize(Master->size());
    for (size_t p = 0; p < result.Found.size(); ++p) result.Found[p] = static_cast<uint32_t>(p);
    return result;
  }
  const std::string q = NormalForm(query);
  result.Found = FilterFound(q, options);
  result.Exact = ExactMatches(result.Found, q);
  return result;
}

std::vector<uint32_t> TSearchIndex::FilterFound(std::string_view q,
                                                const SearchOptions& options) const {
  std::vector<uint32_t> found;
  if (!options.OrigSearch && !options.TranSearch) return found;
  const size_t n = Master->size();
  std::vector<uint64_t> hits((n + 63) / 64, 0);
  if (options.FullTextSearch) {
    std::vector<std::string_view> words = search_detail::CutWords(q);
    for (std::string_view w : words)
      if (w.empty()) return found;
    // A word given twice needs one occurrence, so test each once; the longest word is scanned
    // for, being the rarest, and the rest are tried longest first on the terms it leaves.
    std::sort(words.begin(), words.end(), [](std::string_view a, std::string_view b) {
      return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    words.erase(std::unique(words.begin(), words.end()), words.end());
    for (const TSectionText& text : Sections)
      if (text.InMaster && words.front().size() <= text.LongestTerm)
        ContainsSearch(text, words, options, hits);
  } else {
    for (const TSectionText& text : Sections)
      if (text.InMaster) PrefixSearch(text, q, options, hits);
  }

  size_t count = 0;
  for (uint64_t word : hits) count += static_cast<size_t>(std::popcount(word));
  found.reserve(count);
  for (size_t w = 0; w < hits.size(); ++w)
    for (uint64_t bits = hits[w]; bits != 0; bits &= bits - 1)
      found.push_back(static_cast<uint32_t>(64 * w + static_cast<size_t>(std::countr_zero(bits))));
  return found;
}

std::vector<uint32_t> TSearchIndex::ExactMatches(const std::vector<uint32_t>& found,
                                                 std::string_view q) const {
  std::vector<uint32_t> exact;
  for (size_t f = 0; f < found.size(); ++f) {
    const TItemRef& ref = Master->Ref(found[f]);
    if (Sections[ref.Section].Term(2 * size_t{ref.Item}) == q)
      exact.push_back(static_cast<uint32_t>(f));
  }
  return exact;
}
