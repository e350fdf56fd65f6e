// The checks of the fuzz targets: a failed one prints what differed and aborts, which
// libFuzzer records as a crash with its input.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

// Prints bytes with C escapes, so that line ends and odd bytes show.
inline void FuzzPrint(const char* label, std::string_view bytes) {
  std::fprintf(stderr, "%s: \"", label);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && b != '\\' && b != '"')
      std::fputc(b, stderr);
    else
      std::fprintf(stderr, "\\x%02X", b);
  }
  std::fprintf(stderr, "\"\n");
}

// Two byte strings that must be equal; both are printed when they are not.
inline void FuzzCheckBytes(const std::string& actual, const std::string& expected, const char* file,
                           int line) {
  if (actual == expected) return;
  std::fprintf(stderr, "%s:%d: bytes differ\n", file, line);
  FuzzPrint("actual", actual);
  FuzzPrint("expected", expected);
  std::abort();
}
#define FUZZ_CHECK_BYTES(actual, expected) FuzzCheckBytes((actual), (expected), __FILE__, __LINE__)
