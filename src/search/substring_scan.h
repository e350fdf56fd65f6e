// Finds every occurrence of a needle in a long haystack, left to right, and lets the caller
// skip ahead after each one. Wide compares of the needle's first and last byte pick the
// candidate places; each candidate is then checked in full. Internal to the search.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#define TRELVANA_SCAN_X86 1
#endif

namespace search_detail {

// Bytes that must be readable past the end of a haystack handed to ScanOccurrences.
inline constexpr size_t ScanPadding = 32;

#ifdef TRELVANA_SCAN_X86

template <class OnHit>
void ScanSse2(const char* hay, size_t size, std::string_view needle, OnHit& onHit) {
  const size_t m = needle.size();
  const size_t lastStart = size - m;
  const __m128i first = _mm_set1_epi8(needle[0]);
  const __m128i last = _mm_set1_epi8(needle[m - 1]);
  size_t i = 0;
  while (i <= lastStart) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + m - 1));
    uint32_t mask = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
    if (lastStart - i < 15) mask &= (2u << (lastStart - i)) - 1;
    size_t next = i + 16;
    while (mask != 0) {
      const size_t pos = i + static_cast<size_t>(__builtin_ctz(mask));
      if (m <= 2 || std::memcmp(hay + pos + 1, needle.data() + 1, m - 2) == 0) {
        const size_t resume = onHit(pos);
        if (resume >= i + 16) {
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
__attribute__((target("avx2"))) void ScanAvx2(const char* hay, size_t size, std::string_view needle,
                                              OnHit& onHit) {
  const size_t m = needle.size();
  const size_t lastStart = size - m;
  const __m256i first = _mm256_set1_epi8(needle[0]);
  const __m256i last = _mm256_set1_epi8(needle[m - 1]);
  size_t i = 0;
  while (i <= lastStart) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + i + m - 1));
    uint32_t mask = static_cast<uint32_t>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
    if (lastStart - i < 31) mask &= (2u << (lastStart - i)) - 1;
    size_t next = i + 32;
    while (mask != 0) {
      const size_t pos = i + static_cast<size_t>(__builtin_ctz(mask));
      if (m <= 2 || std::memcmp(hay + pos + 1, needle.data() + 1, m - 2) == 0) {
        const size_t resume = onHit(pos);
        if (resume >= i + 32) {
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

#endif

// Calls onHit(pos) for each occurrence of the non-empty `needle` in hay[0, size) that starts
// at or after the place the previous call returned (at first 0); onHit returns where to go
// on, beyond pos. hay[size, size + ScanPadding) must be readable.
template <class OnHit>
void ScanOccurrences(const char* hay, size_t size, std::string_view needle, OnHit&& onHit) {
  if (needle.empty() || needle.size() > size) return;
#ifdef TRELVANA_SCAN_X86
  static const bool hasAvx2 = __builtin_cpu_supports("avx2");
  if (hasAvx2)
    ScanAvx2(hay, size, needle, onHit);
  else
    ScanSse2(hay, size, needle, onHit);
#else
  const std::string_view text(hay, size);
  size_t from = 0;
  while (from < size) {
    const size_t pos = text.find(needle, from);
    if (pos == std::string_view::npos) return;
    from = onHit(pos);
  }
#endif
}

}  // namespace search_detail
