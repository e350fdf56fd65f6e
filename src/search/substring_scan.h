// Finds every occurrence of a query word in a long haystack of stored text, ignoring the case
// of a..z, left to right, and lets the caller skip ahead after each one. The word is in normal
// form (A..Z for a..z); the haystack is as stored, and each byte is folded as it is compared:
// where the word holds a letter, the haystack's byte is OR-ed with 0x20 and compared with the
// lower-case letter, which only the two cases of that letter pass; every other byte must be
// equal. Wide compares of the word's first and last byte pick the candidate places; each
// candidate is then checked in full. Internal to the search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#define TRELVANA_SCAN_X86 1
#endif

namespace search_detail {

// Bytes that must be readable past the end of a haystack handed to ScanOccurrences.
inline constexpr size_t ScanPadding = 32;

// A word in normal form as the folded compare wants it: per byte the bits to OR into the
// haystack's byte (0x20 for a letter, else 0) and the byte that must then come out.
struct TFoldedWord {
  explicit TFoldedWord(std::string_view word) : Size(word.size()) {
    Mask.resize(word.size());
    Want.resize(word.size());
    for (size_t k = 0; k < word.size(); ++k) {
      const bool letter = word[k] >= 'A' && word[k] <= 'Z';
      Mask[k] = letter ? 0x20 : 0;
      Want[k] = static_cast<char>(letter ? word[k] | 0x20 : word[k]);
    }
  }
  // Whether the stored bytes at `p` (Size of them) equal the word in normal form.
  bool At(const char* p) const {
    for (size_t k = 0; k < Size; ++k)
      if ((p[k] | Mask[k]) != Want[k]) return false;
    return true;
  }
  size_t Size;
  std::string Mask, Want;
};

// Whether the stored `term` equals `word` (normal form) in normal form.
inline bool FoldedEquals(std::string_view term, const TFoldedWord& word) {
  return term.size() == word.Size && word.At(term.data());
}
// Whether the stored `term` begins with `word` in normal form.
inline bool FoldedBeginsWith(std::string_view term, const TFoldedWord& word) {
  return term.size() >= word.Size && word.At(term.data());
}
// Whether `word` occurs in the stored `term` in normal form.
inline bool FoldedContains(std::string_view term, const TFoldedWord& word) {
  if (word.Size == 0 || word.Size > term.size()) return false;
  const char first = word.Want[0], mask = word.Mask[0];
  for (size_t k = 0; k + word.Size <= term.size(); ++k)
    if ((term[k] | mask) == first && word.At(term.data() + k)) return true;
  return false;
}

// The scan paths: a byte at a time, or 16 or 32 bytes at a time.
enum class TScanPath { Plain, Sse2, Avx2 };

// Whether this processor can take `path`.
inline bool ScanPathAvailable(TScanPath path) {
#ifdef TRELVANA_SCAN_X86
  if (path == TScanPath::Avx2) return __builtin_cpu_supports("avx2");
  return true;
#else
  return path == TScanPath::Plain;
#endif
}

// The path ScanOccurrences takes: the widest the processor has. Tests set it to run each path
// on this machine; set it before searching, not while a search runs.
inline TScanPath& ScanPathInUse() {
  static TScanPath path = ScanPathAvailable(TScanPath::Avx2)   ? TScanPath::Avx2
                          : ScanPathAvailable(TScanPath::Sse2) ? TScanPath::Sse2
                                                               : TScanPath::Plain;
  return path;
}

template <class OnHit>
void ScanPlain(const char* hay, size_t size, const TFoldedWord& word, OnHit& onHit) {
  const char first = word.Want[0], mask = word.Mask[0];
  for (size_t i = 0; i + word.Size <= size;) {
    if ((hay[i] | mask) == first && word.At(hay + i))
      i = onHit(i);
    else
      ++i;
  }
}

#ifdef TRELVANA_SCAN_X86

// The wide compares of one vector width. The vectors stay inside these members, so the shared
// loop below never passes one by value (which the compilers refuse across target options).
struct TSse2Lanes {
  static constexpr size_t Width = 16;
  explicit TSse2Lanes(const TFoldedWord& word)
      : First(_mm_set1_epi8(word.Want[0])),
        FirstMask(_mm_set1_epi8(word.Mask[0])),
        Last(_mm_set1_epi8(word.Want[word.Size - 1])),
        LastMask(_mm_set1_epi8(word.Mask[word.Size - 1])) {}
  // Bit k: hay[k] may start the word (its first and last byte fit); `lastAt` is hay + size - 1.
  uint32_t Candidates(const char* hay, const char* lastAt) const {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lastAt));
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, FirstMask), First),
                                        _mm_cmpeq_epi8(_mm_or_si128(b, LastMask), Last))));
  }
  __m128i First, FirstMask, Last, LastMask;
};

struct TAvx2Lanes {
  static constexpr size_t Width = 32;
  __attribute__((target("avx2"))) explicit TAvx2Lanes(const TFoldedWord& word)
      : First(_mm256_set1_epi8(word.Want[0])),
        FirstMask(_mm256_set1_epi8(word.Mask[0])),
        Last(_mm256_set1_epi8(word.Want[word.Size - 1])),
        LastMask(_mm256_set1_epi8(word.Mask[word.Size - 1])) {}
  __attribute__((target("avx2"))) uint32_t Candidates(const char* hay, const char* lastAt) const {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lastAt));
    return static_cast<uint32_t>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, FirstMask), First),
                         _mm256_cmpeq_epi8(_mm256_or_si256(b, LastMask), Last))));
  }
  __m256i First, FirstMask, Last, LastMask;
};

// The scan over one vector width; inlined into each width's entry, so the AVX2 one is compiled
// with AVX2 and the SSE2 one without.
template <class Lanes, class OnHit>
__attribute__((always_inline)) inline void ScanWide(const char* hay, size_t size,
                                                    const TFoldedWord& word, OnHit& onHit) {
  constexpr size_t width = Lanes::Width;
  const size_t m = word.Size;
  const size_t lastStart = size - m;
  const Lanes lanes(word);
  size_t i = 0;
  while (i <= lastStart) {
    uint32_t mask = lanes.Candidates(hay + i, hay + i + m - 1);
    if (lastStart - i < width - 1) mask &= (2u << (lastStart - i)) - 1;
    size_t next = i + width;
    while (mask != 0) {
      const size_t pos = i + static_cast<size_t>(__builtin_ctz(mask));
      if (m <= 2 || word.At(hay + pos)) {
        const size_t resume = onHit(pos);
        if (resume >= i + width) {
          next = resume;
          break;
        }
        mask &= ~((1u << (resume - i)) - 1);
      } else {
        mask &= mask - 1;
      }
    }
    i = next;
  }
}

template <class OnHit>
void ScanSse2(const char* hay, size_t size, const TFoldedWord& word, OnHit& onHit) {
  ScanWide<TSse2Lanes>(hay, size, word, onHit);
}

template <class OnHit>
__attribute__((target("avx2"))) void ScanAvx2(const char* hay, size_t size, const TFoldedWord& word,
                                              OnHit& onHit) {
  ScanWide<TAvx2Lanes>(hay, size, word, onHit);
}

#endif

// Calls onHit(pos) for each occurrence of the non-empty `word` in hay[0, size) (folded as
// above) that starts at or after the place the previous call returned (at first 0); onHit
// returns where to go on, beyond pos. hay[size, size + ScanPadding) must be readable.
template <class OnHit>
void ScanOccurrences(const char* hay, size_t size, const TFoldedWord& word, OnHit&& onHit) {
  if (word.Size == 0 || word.Size > size) return;
#ifdef TRELVANA_SCAN_X86
  switch (ScanPathInUse()) {
    case TScanPath::Avx2:
      return ScanAvx2(hay, size, word, onHit);
    case TScanPath::Sse2:
      return ScanSse2(hay, size, word, onHit);
    case TScanPath::Plain:
      break;
  }
#endif
  ScanPlain(hay, size, word, onHit);
}

}  // namespace search_detail
