#pragma once

// Bless mode: with GOLDEN_VESK_BLESS=1 a golden comparison that differs
// rewrites the golden file with what the run produced instead of failing.
// Checks that are not against golden files still fail as usual.

#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <variant>

namespace golden_vesk {

inline constexpr const char* kBlessSetting = "GOLDEN_VESK_BLESS";

// "1": on; "0" or absent: off; anything else: not a valid value.
std::optional<bool> parse_bless_setting(const char* value);

// Whether bless mode is on, or the error line ("GOLDEN_VESK_BLESS is `x`,
// should be 1 or 0") for an invalid value.
using BlessSetting = std::variant<bool, std::string>;

// Reads the setting at the first call; every later call gives the same.
const BlessSetting& bless_setting();

// When bless mode is on, the rewritten files are named on standard error as
// the process ends. Called before anything runs, once main has refused an
// invalid setting.
void start_bless_mode();

// Whether golden files are rewritten.
bool blessing();

// Makes the golden file `file_name` hold `content`, through a temporary
// file and a rename, and names it among the rewritten files. The checks
// call it only where the comparison differs, so a file that matches keeps
// its bytes and times. Fails the calling test at `where` with
// "Failed to bless <path>: <the system's error>" when it cannot be written.
void bless_golden_file(std::string_view file_name, std::string_view content,
                       std::source_location where);

}  // namespace golden_vesk
