#include "reporters/durations.h"

#include <chrono>

#include <fmt/format.h>

#include "writers/json_number.h"

namespace runner {
namespace {

// Seconds with a fixed number of decimals, rounded to the nearest.
std::string format_seconds(Duration duration, int decimals) {
  const double seconds = std::chrono::duration<double>(duration).count();
  return fmt::format("{:.{}f}s", seconds, decimals);
}

}  // namespace

std::string format_test_duration(Duration duration) { return format_seconds(duration, 3); }

std::string format_run_duration(Duration duration) { return format_seconds(duration, 2); }

std::string seconds_text(Duration duration) {
  // Whole seconds plus the fraction, so that long durations keep their
  // exact second count.
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(duration);
  const auto fraction = duration - whole;
  return shortest_decimal(static_cast<double>(whole.count()) +
                          static_cast<double>(fraction.count()) / 1e9);
}

}  // namespace runner
