#pragma once

// The opt-in time limit of every tool run: GOLDEN_VESK_RUN_TIMEOUT, a
// positive number of seconds ("30", "2.5"), read once at start. Unset: no
// limit.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace golden_vesk {

inline constexpr const char* kRunTimeoutSetting = "GOLDEN_VESK_RUN_TIMEOUT";

// Digits, optionally a point and more digits; above zero and at most a
// billion seconds. Nothing else: no sign, no exponent, no blank.
std::optional<std::chrono::nanoseconds> parse_run_time_limit(std::string_view text);

// The limit, or the error line ("GOLDEN_VESK_RUN_TIMEOUT is `abc`, ...")
// for an invalid value.
using RunTimeLimitSetting = std::variant<std::optional<std::chrono::nanoseconds>, std::string>;

// Reads the setting at the first call; every later call gives the same.
const RunTimeLimitSetting& run_time_limit_setting();

// The limit for a tool run; none when the setting is unset (or invalid,
// which main refuses before any test runs).
std::optional<std::chrono::nanoseconds> run_time_limit();

}  // namespace golden_vesk
