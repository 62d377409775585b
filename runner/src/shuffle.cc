#include "shuffle.h"

#include <utility>

namespace runner {

std::uint64_t SplitMix64::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

void shuffle_tests(std::vector<TestRecord>& tests, std::uint64_t seed) {
  SplitMix64 random(seed);
  for (std::size_t i = tests.size(); i > 1; --i) {
    // The tiny bias of the remainder does not matter for an order of tests.
    const auto j = static_cast<std::size_t>(random.next() % i);
    std::swap(tests[i - 1], tests[j]);
  }
}

}  // namespace runner
