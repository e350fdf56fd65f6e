// Private to the ordering code: eight bytes of a string as one number, so that most byte-wise
// comparisons settle without reaching the string's heap storage.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

// Bytes `from` to `from` + 7 of `s`, big-endian, zero-padded past the end. For strings whose
// earlier bytes are equal: Prefix(a) < Prefix(b) implies a < b, and a < b implies
// Prefix(a) <= Prefix(b); equal prefixes need a further look.
inline uint64_t Prefix(std::string_view s, size_t from = 0) {
  unsigned char bytes[8] = {};
  if (from < s.size()) std::memcpy(bytes, s.data() + from, std::min<size_t>(s.size() - from, 8));
  uint64_t v = 0;
  for (unsigned char b : bytes) v = (v << 8) | b;
  return v;
}
