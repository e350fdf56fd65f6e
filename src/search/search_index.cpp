#include <algorithm>
#include <atomic>
#include <bit>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "search/query_words.h"
#include "search/search.h"
#include "search/substring_scan.h"
#include "search/term_match.h"

namespace {

using search_detail::TFoldedWord;

// Text bytes per task: big enough that handing tasks out costs nothing, small enough that
// the threads finish together.
constexpr size_t kTaskBytes = size_t{1} << 18;

// The last entry k' >= k whose line starts at or before pos, given LineStart(k) <= pos and
// pos before the end of entry to - 1. Hits come in increasing order and are usually close, so
// gallop from the previous entry.
size_t EntryAt(const TTLitems& items, size_t k, size_t to, size_t pos) {
  size_t step = 1;
  while (k + step < to && items.LineStart(k + step) <= pos) {
    k += step;
    step <<= 1;
  }
  size_t lo = k, hi = std::min(k + step, to);  // LineStart(lo) <= pos < LineStart(hi)
  while (hi - lo > 1) {
    const size_t mid = lo + (hi - lo) / 2;
    (items.LineStart(mid) <= pos ? lo : hi) = mid;
  }
  return lo;
}

// What a search tests an entry for: the words, whether the first of them may be scanned for
// in the text of whole lines, and which terms are tested.
struct TTaskTest {
  const std::vector<TFoldedWord>& Words;
  bool ScanWord;
  const SearchOptions& Options;
};

// Entries [from, to) of `items` tested one by one; appends the master positions of those that
// match.
void TestEach(const TTLitems& items, const std::vector<uint32_t>& masterPos, uint32_t from,
              uint32_t to, const TTaskTest& test, std::vector<uint32_t>& hits) {
  const auto termMatches = [&](std::string_view term) {
    return test.Options.FullTextSearch ? search_detail::HoldsAllFolded(term, test.Words)
                                       : search_detail::FoldedBeginsWith(term, test.Words.front());
  };
  for (size_t i = from; i < to; ++i) {
    const uint32_t p = masterPos[i];
    if (p == TSearchIndex::NotInMaster) continue;
    if ((test.Options.OrigSearch && termMatches(items.Orig(i))) ||
        (test.Options.TranSearch && termMatches(items.Tran(i))))
      hits.push_back(p);
  }
}

// The same by a scan of the entries' text for the first word. No term holds TAB or LF, nor
// does the word, so each occurrence lies in one field of one line: Orig, Tran or Extra, which
// is not searched.
void ScanEntries(const TTLitems& items, const std::vector<uint32_t>& masterPos, uint32_t from,
                 uint32_t to, const TTaskTest& test, std::vector<uint32_t>& hits) {
  const char* text = items.TextData();
  const size_t base = items.LineStart(from);
  const size_t end = items.LineEnd(to - 1) + 1;
  size_t k = from;
  search_detail::ScanOccurrences(
      text + base, end - base, test.Words.front(), [&](size_t rel) -> size_t {
        const size_t pos = base + rel;
        k = EntryAt(items, k, to, pos);
        const size_t next = items.LineEnd(k) + 1 - base;
        const uint32_t p = masterPos[k];
        if (p == TSearchIndex::NotInMaster) return next;
        const size_t tranStart = items.TranStart(k);
        const bool isOrig = pos < tranStart;
        const std::string_view term = isOrig ? items.Orig(k) : items.Tran(k);
        if (!isOrig && pos >= tranStart + term.size()) return next;  // in Extra
        const size_t fieldEnd = (isOrig ? tranStart : tranStart + term.size() + 1) - base;
        if (!(isOrig ? test.Options.OrigSearch : test.Options.TranSearch) ||
            !search_detail::HoldsAllFolded(term, test.Words, 1))
          return std::max(fieldEnd, rel + 1);
        hits.push_back(p);
        return next;
      });
}

// Tests the entries [from, to) of one task; appends the master positions of those that match.
void TestTask(const TTLitems& items, const std::vector<uint32_t>& masterPos, uint32_t from,
              uint32_t to, const TTaskTest& test, std::vector<uint32_t>& hits) {
  if (test.Words.front().Size > items.LongestTerm()) return;
  if (!test.Options.FullTextSearch || !test.ScanWord || !items.PlainTerms())
    TestEach(items, masterPos, from, to, test, hits);
  else
    ScanEntries(items, masterPos, from, to, test, hits);
}

// The master positions the tasks found, ascending. Each entry was found by one task at most;
// a bitmap over master positions sorts them.
std::vector<uint32_t> InMasterOrder(const std::vector<std::vector<uint32_t>>& hits,
                                    size_t masterSize) {
  std::vector<uint32_t> found;
  size_t count = 0;
  for (const std::vector<uint32_t>& h : hits) count += h.size();
  if (count == 0) return found;
  std::vector<uint64_t> bits((masterSize + 63) / 64, 0);
  for (const std::vector<uint32_t>& h : hits)
    for (uint32_t p : h) bits[p >> 6] |= uint64_t{1} << (p & 63);
  found.reserve(count);
  for (size_t w = 0; w < bits.size(); ++w)
    for (uint64_t b = bits[w]; b != 0; b &= b - 1)
      found.push_back(static_cast<uint32_t>(64 * w + static_cast<size_t>(std::countr_zero(b))));
  return found;
}

}  // namespace

unsigned TSearchIndex::DefaultThreads() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

void TSearchIndex::AddSection(size_t index, const TTLlist& section) {
  if (Sections.size() <= index) Sections.resize(index + 1);
  TSectionPlaces& places = Sections[index];
  places.MasterPos.assign(section.Items.size(), NotInMaster);
  places.InMaster = false;
}

void TSearchIndex::SetMaster(const TMaster& master) {
  Master = &master;
  // A section never added, or one whose count of entries differs from the one added, is added
  // before any position is set: adding it later would wipe the positions already set for it.
  // Entries changed at the same count are not noticed here; their reader adds them again.
  if (const TTLarray* lists = master.Sections()) {
    for (size_t s = 0; s < lists->size(); ++s)
      if (s >= Sections.size() || Sections[s].MasterPos.size() != (*lists)[s].Items.size())
        AddSection(s, (*lists)[s]);
  }
  for (TSectionPlaces& places : Sections) {
    if (!places.InMaster) continue;
    std::fill(places.MasterPos.begin(), places.MasterPos.end(), NotInMaster);
    places.InMaster = false;
  }
  for (size_t p = 0; p < master.size(); ++p) {
    const TItemRef& ref = master.Ref(p);
    TSectionPlaces& places = Sections[ref.Section];
    places.MasterPos[ref.Item] = static_cast<uint32_t>(p);
    places.InMaster = true;
  }
}

TSearchIndex::TPlaces TSearchIndex::PlacesOf(const TMaster::TRefs& refs,
                                             const std::vector<size_t>& sizes) {
  TPlaces places(sizes.size());
  for (size_t s = 0; s < sizes.size(); ++s) places[s].MasterPos.assign(sizes[s], NotInMaster);
  for (size_t p = 0; p < refs.size(); ++p) {
    TSectionPlaces& section = places[refs[p].Section];
    section.MasterPos[refs[p].Item] = static_cast<uint32_t>(p);
    section.InMaster = true;
  }
  return places;
}

void TSearchIndex::SetMaster(const TMaster& master, TPlaces places) {
  const TTLarray* lists = master.Sections();
  bool fits = lists != nullptr && places.size() == lists->size();
  for (size_t s = 0; fits && s < places.size(); ++s)
    fits = places[s].MasterPos.size() == (*lists)[s].Items.size();
  if (!fits) {
    SetMaster(master);
    return;
  }
  Master = &master;
  Sections = std::move(places);
}

std::vector<TSearchIndex::TTask> TSearchIndex::Tasks() const {
  std::vector<TTask> tasks;
  const TTLarray& lists = *Master->Sections();
  for (size_t s = 0; s < Sections.size() && s < lists.size(); ++s) {
    if (!Sections[s].InMaster) continue;
    const TTLitems& items = lists[s].Items;
    const size_t n = items.size();
    for (size_t from = 0; from < n;) {
      // Entries up to about kTaskBytes of text; at least one.
      size_t to = from + 1;
      const size_t limit = items.LineStart(from) + kTaskBytes;
      size_t lo = to, hi = n;
      while (lo < hi) {  // the first entry at or after `to` that starts past the limit
        const size_t mid = lo + (hi - lo) / 2;
        if (items.LineStart(mid) <= limit)
          lo = mid + 1;
        else
          hi = mid;
      }
      to = std::max(to, lo);
      tasks.push_back(
          {static_cast<uint32_t>(s), static_cast<uint32_t>(from), static_cast<uint32_t>(to)});
      from = to;
    }
  }
  return tasks;
}

TSearchResult TSearchIndex::Search(std::string_view query, const SearchOptions& options) const {
  TSearchResult result;
  if (Master == nullptr || Master->empty()) return result;
  if (query.empty()) {
    result.Found.resize(Master->size());
    for (size_t p = 0; p < result.Found.size(); ++p) result.Found[p] = static_cast<uint32_t>(p);
    return result;
  }
  // A query already in normal form (a long line of standard input, say) is not copied.
  std::string normal;
  std::string_view q = query;
  if (std::any_of(query.begin(), query.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
    q = normal = NormalForm(query);
  result.Found = FilterFound(q, options);
  result.Exact = ExactMatches(result.Found, q);
  return result;
}

std::vector<uint32_t> TSearchIndex::FilterFound(std::string_view q,
                                                const SearchOptions& options) const {
  std::vector<uint32_t> found;
  if (!options.OrigSearch && !options.TranSearch) return found;
  const TTLarray& lists = *Master->Sections();
  size_t longest = 0;
  for (size_t sct = 0; sct < Sections.size() && sct < lists.size(); ++sct)
    if (Sections[sct].InMaster) longest = std::max(longest, lists[sct].Items.LongestTerm());
  std::vector<TFoldedWord> words;
  if (!search_detail::FoldedQueryWords(q, options.FullTextSearch, longest, words)) return found;
  const bool scanWord = q.find_first_of("\t\n") == std::string_view::npos;

  const TTaskTest test{words, scanWord, options};
  const std::vector<TTask> tasks = Tasks();
  size_t bytes = 0;
  for (const TTask& t : tasks) {
    const TTLitems& items = lists[t.Section].Items;
    bytes += items.LineEnd(t.To - 1) + 1 - items.LineStart(t.From);
  }
  const unsigned threads =
      bytes < ParallelBytes ? 1u : static_cast<unsigned>(std::min<size_t>(Threads, tasks.size()));
  std::vector<std::vector<uint32_t>> hits(threads);
  std::atomic<size_t> nextTask{0};
  auto work = [&](unsigned t) {
    for (size_t at; (at = nextTask.fetch_add(1, std::memory_order_relaxed)) < tasks.size();)
      TestTask(lists[tasks[at].Section].Items, Sections[tasks[at].Section].MasterPos,
               tasks[at].From, tasks[at].To, test, hits[t]);
  };
  {
    std::vector<std::jthread> helpers;
    for (unsigned t = 1; t < threads; ++t) helpers.emplace_back(work, t);
    work(0);
  }  // the helpers have joined

  return InMasterOrder(hits, Master->size());
}

std::vector<uint32_t> TSearchIndex::ExactMatches(const std::vector<uint32_t>& found,
                                                 std::string_view q) const {
  std::vector<uint32_t> exact;
  if (found.empty()) return exact;
  const TFoldedWord word(q);
  for (size_t f = 0; f < found.size(); ++f)
    if (search_detail::FoldedEquals(Master->Orig(found[f]), word))
      exact.push_back(static_cast<uint32_t>(f));
  return exact;
}
