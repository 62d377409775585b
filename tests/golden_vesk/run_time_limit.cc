/*
 * Parses the time limit strictly and keeps the outcome of a single environment read.
 * run_time_limit_setting stores a limit, no limit or an error line, and run_time_limit reads that
 * stored result.
 */
#include "run_time_limit.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "golden_runner/platform/environment.h"

namespace golden_vesk {
namespace {

// Keeps the nanosecond count within 64 bits: 1e9 seconds is 1e18, below the maximum of about
// 9.2e18.
constexpr double kLargestSeconds = 1e9;

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::optional<std::chrono::nanoseconds> parse_run_time_limit(std::string_view text) {
  const auto point = text.find('.');
  // Without a point, substr takes the whole text. The digit checks are needed because from_chars
  // alone would accept "1e3" or "inf".
  if (!all_digits(text.substr(0, point))) return std::nullopt;
  if (point != text.npos && !all_digits(text.substr(point + 1))) return std::nullopt;
  double seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!(seconds > 0) || seconds > kLargestSeconds) return std::nullopt;
  const auto nanoseconds = static_cast<std::int64_t>(std::llround(seconds * 1e9));
  // A positive value can still round to nothing: 0.0000000001 seconds is 0.1 ns.
  if (nanoseconds <= 0) return std::nullopt;
  return std::chrono::nanoseconds(nanoseconds);
}

const RunTimeLimitSetting& run_time_limit_setting() {
  static const RunTimeLimitSetting setting = []() -> RunTimeLimitSetting {
    const std::optional<std::string> value = platform::environment_variable(kRunTimeoutSetting);
    if (!value) return std::optional<std::chrono::nanoseconds>();
    if (auto limit = parse_run_time_limit(*value)) return limit;
    return fmt::format("{} is `{}`, should be a positive number of seconds (such as 30 or 2.5)",
                       kRunTimeoutSetting, *value);
  }();
  return setting;
}

std::optional<std::chrono::nanoseconds> run_time_limit() {
  const auto* limit = std::get_if<0>(&run_time_limit_setting());
  return limit != nullptr ? *limit : std::nullopt;
}

}  // namespace golden_vesk
