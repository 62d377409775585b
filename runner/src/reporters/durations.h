#pragma once

// How reports and the log file write durations.

#include <string>

#include "golden_runner/runner/reporter.h"

namespace runner {

// A single test's duration: seconds with three decimals and the unit, "0.125s".
std::string format_test_duration(Duration duration);
// The whole run's duration: seconds with two decimals, "0.84s".
std::string format_run_duration(Duration duration);
// Seconds as a JSON number (shortest_decimal), for the json and junit
// formats: "0.125", "2".
std::string seconds_text(Duration duration);

}  // namespace runner
