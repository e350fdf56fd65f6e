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

namespace {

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

}  // namespace

void TLookupGlossary::LoadMatching(const std::string& texts, const std::vector<bool>& enabled,
                                   std::string_view boxText) {
  // As the whole load does: big blocks go back to the system when freed, so that a query that
  // keeps most entries peaks no higher than loading them all.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  const TQueryFilter query(boxText, Options_);
  const TQueryLines lines(query);
  const std::vector<TSectionLoader::TSource> sources = TSectionLoader::SectionSources(Lists, texts);
  const size_t n = sources.size();
  std::vector<TTLitems> kept(n);
  std::vector<std::exception_ptr> errors(n);
  // Every file is read, the unticked ones too, so that a lookup fails where the window would.
  std::atomic<size_t> next{0};
  const auto work = [&] {
    for (size_t j; (j = next.fetch_add(1)) < n;) {
      try {
        const bool wanted = j < enabled.size() && enabled[j] && !query.FindsNothing();
        kept[j] = ReadMatchingEntries(sources[j].Path, sources[j].Sect, wanted ? &lines : nullptr);
        SortItems(kept[j]);
      } catch (...) {
        errors[j] = std::current_exception();
      }
    }
  };
  {
    std::vector<std::jthread> helpers;
    const size_t threads = std::min<size_t>(UsableCores(8), n);
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
    work();
  }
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
