// The glossary for one query: each section file is read in chunks and keeps only the entries
// that the query's search finds, then those are ordered and merged as the whole glossary's
// would be. Ordering, dropping repeats and merging depend on an entry's own terms and its
// section alone, and the search tests nothing else, so the found entries, their order and
// their exact marks come out as over the whole glossary.
#include <malloc.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>
#include <vector>

#include "ListService/ordering.h"
#include "cli/lookup_glossary.h"
#include "glossary_files/section_filter.h"
#include "glossary_files/section_loader.h"
#include "search/query_filter.h"
#include "search/substring_scan.h"

namespace {

// The reader leaves the bytes after each block readable for the query's wide scan.
static_assert(TEntryFilter::Padding >= search_detail::ScanPadding);

// The query's filter as a reader wants it.
class TQueryLines : public TEntryFilter {
 public:
  explicit TQueryLines(const TQueryFilter& query) : Query(query) {}
  void CandidateLines(const char* text, size_t size, std::vector<size_t>& starts) const override {
    Query.CandidateLines(text, size, starts);
  }
  bool Accepts(std::string_view orig, std::string_view tran) const override {
    return Query.Accepts(orig, tran);
  }

 private:
  const TQueryFilter& Query;
};

// The processors this process may run on (taskset counts), at most `most`.
unsigned UsableCores(unsigned most) {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int count = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  return std::clamp(static_cast<unsigned>(count), 1u, most);
}

// Kept entries from which ordering them frees big blocks at once.
constexpr size_t kManyBytes = size_t{16} << 20;

// Runs step(j) for every section j without an error yet, on up to `threads` threads; what a
// step raises becomes the section's error.
template <class F>
void ForEachSection(size_t n, unsigned threads, std::vector<std::exception_ptr>& errors,
                    const F& step) {
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t j; (j = next.fetch_add(1)) < n;) {
      if (errors[j]) continue;
      try {
        step(j);
      } catch (...) {
        errors[j] = std::current_exception();
      }
    }
  };
  std::vector<std::jthread> helpers;
  for (size_t t = 1; t < std::min<size_t>(threads, n); ++t) helpers.emplace_back(work);
  work();
}

}  // namespace

void TLookupGlossary::LoadMatching(const std::string& texts, const std::vector<bool>& enabled,
                                   std::string_view boxText) {
  const TQueryFilter query(boxText, Options_);
  const TQueryLines lines(query);
  const std::vector<TSectionLoader::TSource> sources = TSectionLoader::SectionSources(Lists, texts);
  const size_t n = sources.size();
  std::vector<TTLitems> kept(n);
  std::vector<std::exception_ptr> errors(n);
  // Every file is read, the unticked ones too, so that a lookup fails where the window would.
  ForEachSection(n, UsableCores(8), errors, [&](size_t j) {
    const bool wanted = j < enabled.size() && enabled[j] && !query.FindsNothing();
    kept[j] = ReadMatchingEntries(sources[j].Path, sources[j].Sect, wanted ? &lines : nullptr);
  });
  // A query that keeps much orders it as the whole load does, big blocks going back to the
  // system when freed, so that it peaks no higher than loading everything.
  size_t keptBytes = 0;
  for (const TTLitems& items : kept) keptBytes += items.CapacityBytes();
  const bool many = keptBytes > kManyBytes;
  if (many) mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  // Then as many sections at once as the whole load orders.
  const unsigned sorters = many ? std::clamp(UsableCores(8) / 2, 1u, 4u) : UsableCores(8);
  ForEachSection(n, sorters, errors, [&](size_t j) { SortItems(kept[j]); });
  // Errors are told in list order, as the window's start-up meets them.
  for (size_t j = 0; j < n; ++j) {
    try {
      if (errors[j]) std::rethrow_exception(errors[j]);
    } catch (const std::exception& e) {
      SectionFailed(j, sources[j].Path, e);
    }
    Lists[j].Items = std::move(kept[j]);
    Index.AddSection(j, Lists[j]);
  }
}
