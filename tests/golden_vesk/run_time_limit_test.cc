/*
 * Checks parse_run_time_limit on its own, with no environment variable involved, at both ends of
 * its range and on malformed text.
 */
#include "run_time_limit.h"

#include <gtest/gtest.h>

namespace golden_vesk {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

TEST(ParseRunTimeLimit, AcceptsPositiveSecondsWithDecimals) {
  const std::pair<const char*, nanoseconds> cases[] = {
      {"30", seconds(30)}, {"2.5", milliseconds(2500)},         {"0.001", milliseconds(1)},
      {"007", seconds(7)}, {"1000000000", seconds(1000000000)}, {"0.000000001", nanoseconds(1)},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(parse_run_time_limit(text), expected) << text;
  }
}

TEST(ParseRunTimeLimit, RefusesEverythingElse) {
  // "1e999" already fails the digit check because of its "e". "1000000001" is one second over the
  // maximum, and "0.0000000001" rounds to zero nanoseconds.
  for (const char* text : {"0", "0.0", "-1", "+1", "abc", "1e999", "1e3", "", " 5", "5 ", "1.",
                           ".5", "1.2.3", "1000000001", "0.0000000001", "inf", "nan", "5s"}) {
    EXPECT_EQ(parse_run_time_limit(text), std::nullopt) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace golden_vesk
