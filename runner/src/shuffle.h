#pragma once

#include <cstdint>
#include <vector>

#include "golden_runner/runner/test.h"

namespace runner {

// A small generator of our own (splitmix64), so that a seed gives the same
// sequence with every compiler and standard library.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();

 private:
  std::uint64_t state_;
};

// Puts the tests in an order that depends only on its seed and their given
// order (Fisher-Yates over SplitMix64).
void shuffle_tests(std::vector<TestRecord>& tests, std::uint64_t seed);

}  // namespace runner
