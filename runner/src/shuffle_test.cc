/*
 * Pins the generator's output and the shuffled order for fixed seeds, and checks that shuffling
 * keeps each test exactly once.
 */
#include "shuffle.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace runner {
namespace {

// Each name is the test's original position, so a shuffled list of names reads directly as the
// permutation.
std::vector<TestRecord> tests_named(int count) {
  std::vector<TestRecord> tests(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) tests[static_cast<std::size_t>(i)].name = std::to_string(i);
  return tests;
}

std::vector<std::string> shuffled(int count, std::uint64_t seed) {
  auto tests = tests_named(count);
  shuffle_tests(tests, seed);
  std::vector<std::string> names;
  for (const auto& test : tests) names.push_back(test.name);
  return names;
}

TEST(SplitMix64, GivesTheReferenceSequence) {
  // The published splitmix64 outputs for seed 0.
  SplitMix64 random(0);
  EXPECT_EQ(random.next(), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(random.next(), 0x6E789E6AA1B965F4ull);
  EXPECT_EQ(random.next(), 0x06C45D188009454Full);
}

TEST(ShuffleTests, TheOrderDependsOnlyOnTheSeed) {
  // Fixed, so that a change of generator or procedure is noticed.
  EXPECT_EQ(shuffled(9, 42), shuffled(9, 42));
  EXPECT_EQ(shuffled(9, 42),
            (std::vector<std::string>{"7", "4", "8", "2", "5", "6", "0", "3", "1"}));
  EXPECT_NE(shuffled(9, 42), shuffled(9, 43));

  // A permutation: nothing lost, nothing doubled.
  auto order = shuffled(200, 7);
  // Sorting brings equal names together, so adjacent_find reaching the end means no duplicates;
  // with 200 distinct names left, none can be missing.
  std::sort(order.begin(), order.end());
  EXPECT_EQ(std::adjacent_find(order.begin(), order.end()), order.end());
  EXPECT_EQ(order.size(), 200u);
}

// The shuffle loop starts at the size and runs only above 1, so neither list enters it.
TEST(ShuffleTests, EmptyAndSingleSelectionsStayAsTheyAre) {
  EXPECT_TRUE(shuffled(0, 1).empty());
  EXPECT_EQ(shuffled(1, 1), std::vector<std::string>{"0"});
}

}  // namespace
}  // namespace runner
