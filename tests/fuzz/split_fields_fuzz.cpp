// SplitFields against the plain rule: the first byte gives the field count (0 to 7) and the
// separator, the rest is the line.
#include <cstdint>
#include <string>
#include <vector>

#include "ListService/ttl_types.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t count = data[0] & 7;
  // Mostly TAB, sometimes a byte of the line itself.
  const char sep = (data[0] & 0x80) && size > 1 ? static_cast<char>(data[1]) : '\t';
  const std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);

  // Cut at each separator; the fields past the last hold nothing, the last takes the rest.
  std::vector<std::string> expected(count);
  size_t k = 0;
  for (const char c : line) {
    if (count == 0) break;
    if (c == sep && k + 1 < count)
      ++k;
    else
      expected[k] += c;
  }

  // Fields that already hold text, so that a field left alone shows.
  TStringArray fields(count, "old");
  SplitFields(line, fields, sep);
  FUZZ_CHECK(fields == expected);
  return 0;
}
