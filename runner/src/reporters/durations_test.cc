/*
 * Runs one table of durations through the three formatting functions, so that their different
 * rounding can be compared side by side.
 */
#include "reporters/durations.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace runner {
namespace {

using namespace std::chrono_literals;

TEST(Durations, EachTextOfTheSameDuration) {
  struct Case {
    Duration duration;
    std::string test;     // format_test_duration
    std::string run;      // format_run_duration
    std::string seconds;  // seconds_text
  };
  // 125ms is exactly halfway between 0.12 and 0.13, and the tie goes to the even digit, 0.12.
  // 1.9996 s carries over to 2.000 with three decimals, while seconds_text keeps it whole, as it
  // keeps the single nanosecond after an hour.
  const Case cases[] = {
      {0ns, "0.000s", "0.00s", "0"},
      {1ns, "0.000s", "0.00s", "0.000000001"},
      {1500us, "0.002s", "0.00s", "0.0015"},
      {125ms, "0.125s", "0.12s", "0.125"},
      {840ms, "0.840s", "0.84s", "0.84"},
      {1'999'600'000ns, "2.000s", "2.00s", "1.9996"},
      {2s, "2.000s", "2.00s", "2"},
      {61'234ms, "61.234s", "61.23s", "61.234"},
      {3600s + 1ns, "3600.000s", "3600.00s", "3600.000000001"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_test_duration(c.duration), c.test) << c.duration.count() << "ns";
    EXPECT_EQ(format_run_duration(c.duration), c.run) << c.duration.count() << "ns";
    EXPECT_EQ(seconds_text(c.duration), c.seconds) << c.duration.count() << "ns";
  }
}

}  // namespace
}  // namespace runner
