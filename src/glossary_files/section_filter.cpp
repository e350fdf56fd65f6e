#include "glossary_files/section_filter.h"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "glossary_files/open_text_file.h"
#include "glossary_files/read_errors.h"
#include "platform_core/file_descriptor.h"
#include "platform_core/text_decoder.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using glossary_detail::Raise;
using glossary_detail::RaiseTooLarge;

constexpr char kEndOfData = 26;
constexpr size_t kPadding = TEntryFilter::Padding;

// Whether text [0, size) holds a CR that does not stand right before a LF; text[size] is read.
bool HasLoneCr(const char* text, size_t size) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 16 <= size; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 1));
    if (_mm_movemask_epi8(_mm_andnot_si128(_mm_cmpeq_epi8(b, lf), _mm_cmpeq_epi8(a, cr))) != 0)
      return true;
  }
#endif
  for (; i < size; ++i)
    if (text[i] == '\r' && text[i + 1] != '\n') return true;
  return false;
}

// Drops every CR of text [0, size) in place; gives the new size.
size_t DropCrs(char* text, size_t size) {
  char* w = text;
  for (const char* p = text; p < text + size;) {
    const void* cr = std::memchr(p, '\r', static_cast<size_t>(text + size - p));
    const char* stop = cr ? static_cast<const char*>(cr) : text + size;
    if (w != p) std::memmove(w, p, static_cast<size_t>(stop - p));
    w += stop - p;
    p = cr ? stop + 1 : stop;
  }
  return static_cast<size_t>(w - text);
}

// The decoded text of a file, cut into blocks of whole lines as it comes; the lines of each
// block that the filter accepts are copied out.
class TFilteredText {
 public:
  explicit TFilteredText(const TEntryFilter& filter) : Filter(filter) {}

  // Whether the text still matters: no byte 26 has ended it.
  bool Wants() const { return !Ended; }
  // Room for `n` more bytes of text at the end; valid until the next call.
  char* Room(size_t n) {
    if (Buffer.size() < Have + n + kPadding)
      Buffer.resize(std::max(2 * Buffer.size(), Have + n + kPadding));
    return Buffer.data() + Have;
  }
  // Takes `text` as the next part of the file: either written at Room()'s place already, or
  // anywhere else, to be copied there.
  void Add(std::string_view text, const char* room) {
    if (text.data() != room && !text.empty())
      std::memcpy(Room(text.size()), text.data(), text.size());
    Have += text.size();
    Cut(false);
  }
  // The end of the file: the last line needs no LF.
  void End() {
    if (!Ended) Cut(true);
  }
  std::string TakeKept() { return std::move(Kept); }

 private:
  void Cut(bool atEnd);
  void Block(char* text, size_t size);

  const TEntryFilter& Filter;
  std::string Buffer;
  size_t Have = 0;     // bytes of text in Buffer, a line begun but not ended among them
  size_t Checked = 0;  // the start of Buffer known to hold no LF and no byte 26
  bool Ended = false;
  std::string Kept;  // accepted lines, each with a LF
  std::vector<size_t> Starts;
};

void TFilteredText::Cut(bool atEnd) {
  char* base = Buffer.data();
  if (const void* eod = std::memchr(base + Checked, kEndOfData, Have - Checked)) {
    Have = static_cast<size_t>(static_cast<const char*>(eod) - base);
    Ended = atEnd = true;  // the text before it is the last line
  }
  const void* lastLf = memrchr(base + Checked, '\n', Have - Checked);
  size_t whole = lastLf ? static_cast<size_t>(static_cast<const char*>(lastLf) - base) + 1 : 0;
  if (atEnd && Have > whole) {
    Room(1);
    base = Buffer.data();
    base[Have++] = '\n';
    whole = Have;
  }
  if (whole > 0) Block(base, whole);
  std::memmove(base, base + whole, Have - whole);
  Have -= whole;
  Checked = Have;
}

void TFilteredText::Block(char* text, size_t size) {
  if (HasLoneCr(text, size)) size = DropCrs(text, size);
  Starts.clear();
  Filter.CandidateLines(text, size, Starts);
  for (const size_t start : Starts) {
    const char* line = text + start;
    size_t n =
        static_cast<size_t>(static_cast<const char*>(std::memchr(line, '\n', size - start)) - line);
    if (n > 0 && line[n - 1] == '\r') --n;
    if (n == 0 || line[0] == '/') continue;  // an empty line or a comment
    const std::string_view whole(line, n);
    const size_t tab = whole.find('\t');
    const std::string_view orig = whole.substr(0, tab);
    std::string_view tran;
    if (tab != std::string_view::npos) {
      tran = whole.substr(tab + 1);
      tran = tran.substr(0, tran.find('\t'));
    }
    if (Filter.Accepts(orig, tran)) Kept.append(whole).push_back('\n');
  }
}

}  // namespace

TTLitems ReadMatchingEntries(const std::string& path, const std::string& sect,
                             const TEntryFilter* filter, size_t chunkBytes) {
  off_t size = 0;
  TFileDescriptor file(OpenTextFile(path, size));
  if (static_cast<uint64_t>(size) > TTLitems::MaxTextBytes) RaiseTooLarge(path);
  const size_t chunk = std::max<size_t>(chunkBytes, 1);
  std::unique_ptr<TFilteredText> text;
  if (filter) text = std::make_unique<TFilteredText>(*filter);
  TTextDecoder decoder;  // UTF-8 and UTF-16 files become Windows-1250 here
  std::string dropped;   // bytes only read, to fail as the whole read would
  size_t have = 0;
  for (;;) {
    const bool keep = text && text->Wants();
    if (!keep && dropped.size() < chunk) dropped.resize(chunk);
    char* const room = keep ? text->Room(chunk) : dropped.data();
    const ssize_t got = file.Read(room, chunk);
    if (got < 0) Raise(errno, path);
    if (got == 0) break;
    have += static_cast<size_t>(got);
    if (have > TTLitems::MaxTextBytes) RaiseTooLarge(path);
    if (keep) text->Add(decoder.Feed(std::string_view(room, static_cast<size_t>(got))), room);
  }
  if (const int err = file.Close()) Raise(err, path);
  TTLitems items;
  items.Reset(sect);
  if (!text) return items;
  if (text->Wants()) text->Add(decoder.Finish(), nullptr);
  text->End();
  std::string kept = text->TakeKept();
  const size_t keptBytes = kept.size();
  items.AdoptFileText(std::move(kept), keptBytes);
  return items;
}
