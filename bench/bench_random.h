// splitmix64 for the generators and benchmarks: tiny, fast and the same on every platform,
// unlike the standard distributions, so a seed always gives the same data.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bench {

class TRandom {
 public:
  explicit TRandom(uint64_t seed) : State(seed) {}
  uint64_t Next() {
    uint64_t z = (State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A number below `n` (n > 0); the bias is far below anything a benchmark could notice.
  size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }
  // True with the chance `perMille` / 1000.
  bool Chance(unsigned perMille) { return Next() % 1000 < perMille; }

 private:
  uint64_t State;
};

}  // namespace bench
