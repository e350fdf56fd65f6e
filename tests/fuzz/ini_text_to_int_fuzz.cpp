// IniTextToInt against the rule as the INI page states it, worked out on the digits as text.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "platform_core/ini_file.h"

namespace {

int HexDigit(char c) {
  const std::string_view digits = "0123456789abcdef";
  // Upper-case A to F is folded to lower case first, so the position in the string is the digit's
  // value: 'C' becomes 'c', found at 12.
  const size_t at = digits.find(static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c));
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

int64_t RuleValue(std::string_view text, int32_t fallback) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  for (const std::string_view prefix : {"$", "0x", "0X", "x", "X"}) {
    if (!text.starts_with(prefix)) continue;
    std::string_view digits = text.substr(prefix.size());
    // A prefix with no digits after it, such as "$" or "-0x", is no number.
    if (digits.empty()) return fallback;
    for (const char c : digits)
      if (HexDigit(c) < 0) return fallback;
    while (!digits.empty() && digits.front() == '0') digits.remove_prefix(1);
    // Leading zeros are already gone, so "$0000000001" still counts as 1, while nine significant
    // digits would not fit 32 bits.
    if (digits.size() > 8) return fallback;
    uint32_t pattern = 0;
    for (const char c : digits) pattern = pattern * 16 + static_cast<uint32_t>(HexDigit(c));
    // Hex wraps instead of being range-checked: "$FFFFFFFF" gives -1 and "-$FFFFFFFF" gives 1.
    if (negative) pattern = 0u - pattern;
    return static_cast<int32_t>(pattern);
  }
  if (text.empty()) return fallback;
  for (const char c : text)
    if (c < '0' || c > '9') return fallback;
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  // Ten digits can exceed 32 bits but not 64, so std::stoll cannot throw here.
  if (text.size() > 10) return fallback;
  int64_t value = std::stoll(std::string(text));
  // The sign goes on before the range check, so "-2147483648" is accepted while "2147483648" gives
  // the fallback.
  if (negative) value = -value;
  return value < INT32_MIN || value > INT32_MAX ? fallback : value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Two defaults, so that a result that only equals the default by chance shows.
  for (const int32_t fallback : {-7, 123456}) {
    FUZZ_CHECK(IniTextToInt(text, fallback) == RuleValue(text, fallback));
  }
  return 0;
}
