#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

#include "ListService/ttl_types.h"
#include "platform_core/line_rules.h"

namespace {

using line_rules::Find;

[[noreturn]] void TooLarge() { throw std::length_error("section text larger than 4 GiB"); }

// New text per bucket while the text is written again: small enough to stay in the cache.
constexpr size_t kBucketBytes = size_t{1} << 20;
// How much old text is passed before its pages go back to the system.
constexpr size_t kReleaseBytes = size_t{1} << 20;

// Gives the whole pages in [from, to) back to the system; they read as zeros afterwards.
void ReleasePages(char* from, char* to) {
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  char* first = from + (page - reinterpret_cast<uintptr_t>(from) % page) % page;
  char* last = to - reinterpret_cast<uintptr_t>(to) % page;
  if (last > first) madvise(first, static_cast<size_t>(last - first), MADV_DONTNEED);
}

}  // namespace

TTLitems::TTLitems(std::initializer_list<TTLitem> items) {
  for (const TTLitem& item : items) push_back(item);
}

TTLitems::TTLitems(const std::vector<TTLitem>& items) {
  for (const TTLitem& item : items) push_back(item);
}

std::string_view TTLitems::Extra(size_t i) const {
  const size_t tranEnd = TranStart(i) + TranLen(i);
  const size_t end = LineEnd(i);
  // A second TAB stands at tranEnd when the line goes on past it.
  if (tranEnd >= end) return {};
  return {Text.data() + tranEnd + 1, end - tranEnd - 1};
}

TTLitem TTLitems::operator[](size_t i) const {
  return {std::string(Orig(i)), std::string(Tran(i)), std::string(Extra(i)), SectName};
}

std::vector<TTLitem> TTLitems::ToVector() const {
  std::vector<TTLitem> items;
  items.reserve(size());
  for (size_t i = 0; i < size(); ++i) items.push_back((*this)[i]);
  return items;
}

const TTLitems::TLong& TTLitems::FindLong(size_t i) const {
  return *std::lower_bound(Long.begin(), Long.end(), i,
                           [](const TLong& l, size_t entry) { return l.Entry < entry; });
}

void TTLitems::AddRecord(size_t off, size_t origLen, size_t tranLen) {
  const auto narrow = [](size_t n) {
    return static_cast<uint16_t>(std::min<size_t>(n, kLongTerm));
  };
  const bool isLong = origLen >= kLongTerm || tranLen >= kLongTerm;
  // Room first, so that a failure leaves neither list with half an entry.
  if (isLong && Long.size() == Long.capacity()) Long.reserve(2 * Long.size() + 1);
  Records.push_back({static_cast<uint32_t>(off), narrow(origLen), narrow(tranLen)});
  if (isLong)
    Long.push_back({static_cast<uint32_t>(Records.size() - 1), static_cast<uint32_t>(origLen),
                    static_cast<uint32_t>(tranLen)});
}

void TTLitems::NoteTerm(std::string_view term) {
  Longest = std::max(Longest, term.size());
  if (Plain && term.find_first_of("\t\n") != std::string_view::npos) Plain = false;
}

void TTLitems::Append(std::string_view orig, std::string_view tran, std::string_view extra,
                      int tabs) {
  const size_t bytes = orig.size() + tran.size() + extra.size() + static_cast<size_t>(tabs) + 1;
  if (bytes > MaxTextBytes - End) TooLarge();
  Text.resize(End);
  Text.reserve(End + bytes + Padding);
  AddRecord(End, orig.size(), tran.size());
  Text.append(orig);
  if (tabs > 0) Text.append(1, '\t').append(tran);
  if (tabs > 1) Text.append(1, '\t').append(extra);
  Text.append(1, '\n');
  End = Text.size();
  Text.append(Padding, '\0');
  NoteTerm(orig);
  NoteTerm(tran);
}

void TTLitems::push_back(const TTLitem& item) {
  if (Records.empty()) SectName = item.Sect;
  Append(item.Orig, item.Tran, item.Extra, 2);
}

void TTLitems::Reset(std::string sect) {
  Text.assign(Padding, '\0');
  Text.shrink_to_fit();
  End = 0;
  Records = {};
  Long = {};
  SectName = std::move(sect);
  Plain = true;
  Longest = 0;
}

void TTLitems::resize(size_t n) {
  if (n >= Records.size()) return;
  std::vector<uint32_t> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i);
  Keep(std::move(order));
}

void TTLitems::Keep(std::vector<uint32_t> order) {
  std::vector<uint32_t> rank(Records.size(), Dropped);
  for (size_t k = 0; k < order.size(); ++k) rank[order[k]] = static_cast<uint32_t>(k);
  const size_t kept = order.size();
  order = {};
  KeepRanked(std::move(rank), kept);
}

// KeepRanked's buckets: bucket b takes the new places [b * Span, (b + 1) * Span), and each
// line in it is its length, then its bytes.
struct TTLitems::TBuckets {
  size_t Span = 1;
  std::vector<size_t> Fill;  // each bucket's size, then the bytes dealt to it so far
  std::vector<std::unique_ptr<char[]>> Data;
  size_t Bytes = 0;  // of the new text
};

void TTLitems::KeepRanked(std::vector<uint32_t> rank, size_t kept) {
  // Two passes, so that the old and the new text are never both whole in memory. The first
  // reads the old text in its order and deals the kept lines out to buckets, each taking a
  // run of new places, and gives the old text's pages back as it passes them. The second
  // writes each bucket's lines in their new order and frees the bucket. A line goes into its
  // bucket after its length, as the new records have no room for it.
  TBuckets buckets = PlanBuckets(rank, kept);
  std::vector<TRecord> records(kept);
  DealToBuckets(std::move(rank), buckets, records);
  WriteFromBuckets(buckets, std::move(records), kept);
  // Plain and Longest stay true bounds: the kept entries are some of the old ones.
}

size_t TTLitems::LineBytes(size_t i) const { return LineEnd(i) + 1 - LineStart(i); }

TTLitems::TBuckets TTLitems::PlanBuckets(const std::vector<uint32_t>& rank, size_t kept) const {
  TBuckets buckets;
  const size_t count = std::clamp<size_t>(End / kBucketBytes, 1, std::max<size_t>(kept, 1));
  buckets.Span = std::max<size_t>((kept + count - 1) / count, 1);
  buckets.Fill.assign(count, 0);
  size_t* const fill = buckets.Fill.data();  // locals: the sums could alias them otherwise
  const size_t span = buckets.Span;
  size_t bytes = 0;
  for (size_t i = 0; i < rank.size(); ++i) {
    if (rank[i] == Dropped) continue;
    fill[rank[i] / span] += sizeof(uint32_t) + LineBytes(i);
    bytes += LineBytes(i);
  }
  buckets.Bytes = bytes;
  buckets.Data.resize(count);
  for (size_t b = 0; b < count; ++b) {
    buckets.Data[b] = std::make_unique_for_overwrite<char[]>(buckets.Fill[b]);
    buckets.Fill[b] = 0;
  }
  return buckets;
}

void TTLitems::DealToBuckets(std::vector<uint32_t> rank, TBuckets& buckets,
                             std::vector<TRecord>& records) {
  std::vector<TLong> longTerms;
  longTerms.reserve(Long.size());
  // Nothing can fail from here on until the new text is allocated. The buckets' figures are
  // held in locals: the byte copies below could alias them otherwise.
  char* const old = Text.data();
  const size_t span = buckets.Span;
  size_t* const fill = buckets.Fill.data();
  const std::unique_ptr<char[]>* const data = buckets.Data.data();
  size_t released = 0;
  for (size_t i = 0; i < rank.size(); ++i) {
    if (LineStart(i) - released >= kReleaseBytes) {
      ReleasePages(old + released, old + LineStart(i));
      released = LineStart(i);
    }
    const uint32_t k = rank[i];
    if (k == Dropped) continue;
    const size_t b = k / span;
    const uint32_t length = static_cast<uint32_t>(LineBytes(i));
    char* const at = data[b].get() + fill[b];
    std::memcpy(at, &length, sizeof length);
    std::memcpy(at + sizeof length, old + LineStart(i), length);
    records[k] = {static_cast<uint32_t>(fill[b]), Records[i].OrigLen, Records[i].TranLen};
    if (Records[i].OrigLen == kLongTerm || Records[i].TranLen == kLongTerm)
      longTerms.push_back(
          {k, static_cast<uint32_t>(OrigLen(i)), static_cast<uint32_t>(TranLen(i))});
    fill[b] += sizeof length + length;
  }
  rank = {};
  Records = {};
  Text = {};
  std::sort(longTerms.begin(), longTerms.end(),
            [](const TLong& a, const TLong& b) { return a.Entry < b.Entry; });
  Long = std::move(longTerms);
}

void TTLitems::WriteFromBuckets(TBuckets& buckets, std::vector<TRecord> records, size_t kept) {
  std::string text;
  try {
    text.reserve(buckets.Bytes + Padding);
  } catch (...) {
    clear();
    throw;
  }
  const size_t span = buckets.Span;
  for (size_t b = 0; b < buckets.Data.size(); ++b) {
    const char* const data = buckets.Data[b].get();
    const size_t to = std::min(kept, (b + 1) * span);
    for (size_t k = b * span; k < to; ++k) {
      const char* const at = data + records[k].Off;
      uint32_t length;
      std::memcpy(&length, at, sizeof length);
      records[k].Off = static_cast<uint32_t>(text.size());
      text.append(at + sizeof length, length);
    }
    buckets.Data[b].reset();
  }
  End = text.size();
  text.append(Padding, '\0');
  Text = std::move(text);
  Records = std::move(records);
}

void TTLitems::AdoptFileText(std::string&& bytes, size_t size) {
  if (size > MaxTextBytes) TooLarge();
  Reset(std::move(SectName));
  Text = std::move(bytes);
  if (Text.size() < size + Padding) Text.resize(size + Padding);
  char* const base = Text.data();
  const char* end = line_rules::DataEnd(base, base + size);
  const char* p = base;
  char* w = base;
  while (p < end) {
    const char* lf = Find(p, end, '\n');
    // The line without its CRs, moved down to w; only CRs are dropped, so w never passes p.
    char* const lineStart = w;
    line_rules::ForEachPieceWithoutCr(p, lf, [&w](const char* from, const char* to) {
      const size_t n = static_cast<size_t>(to - from);
      if (w != from) std::memmove(w, from, n);
      w += n;
    });
    p = lf < end ? lf + 1 : end;
    if (!line_rules::MakesEntry({lineStart, static_cast<size_t>(w - lineStart)})) {
      w = lineStart;  // an empty line or a comment
      continue;
    }
    const char* tab1 = Find(lineStart, w, '\t');
    const size_t origLen = static_cast<size_t>(tab1 - lineStart);
    size_t tranLen = 0;
    if (tab1 < w) tranLen = static_cast<size_t>(Find(tab1 + 1, w, '\t') - (tab1 + 1));
    AddRecord(static_cast<size_t>(lineStart - base), origLen, tranLen);
    // A line cut at LF and TAB holds neither in Orig or Tran: Plain stays as it is.
    Longest = std::max({Longest, origLen, tranLen});
    *w++ = '\n';  // the last line may lack its LF: the room after `size` takes it
  }
  End = static_cast<size_t>(w - base);
  Text.resize(End);
  Text.append(Padding, '\0');
  // Blank and comment lines can leave much of the file's room unused.
  if (Text.capacity() - Text.size() > Text.size() / 16 + 4096) Text.shrink_to_fit();
  Records.shrink_to_fit();
}

bool operator==(const TTLitems& a, const TTLitems& b) {
  if (a.size() != b.size()) return false;
  if (!a.empty() && a.SectName != b.SectName) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a.Orig(i) != b.Orig(i) || a.Tran(i) != b.Tran(i) || a.Extra(i) != b.Extra(i)) return false;
  return true;
}

bool operator==(const TTLitems& a, const std::vector<TTLitem>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a.Orig(i) != b[i].Orig || a.Tran(i) != b[i].Tran || a.Extra(i) != b[i].Extra ||
        a.Sect() != b[i].Sect)
      return false;
  return true;
}
