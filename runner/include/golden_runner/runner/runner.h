#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "golden_runner/runner/test.h"

namespace runner {

// Runs or lists the tests of `registry` as the arguments and the environment
// ask. Returns when every selected test passed or was ignored, after the help
// and after a listing; every other ending exits the process with status 101.
void runner_main(const std::vector<std::string>& args, std::vector<TestRecord> registry);

// For the first of `names` that is set to a value that is not text (bytes
// that are not UTF-8): the error message naming it, its value quoted and
// escaped, never raw. runner_main checks the runner's own settings this
// way; a suite checks its own before it.
std::optional<std::string> setting_not_text(std::span<const char* const> names);

// Convenience for main(): the arguments as a vector.
std::vector<std::string> arguments(int argc, char** argv);

}  // namespace runner
