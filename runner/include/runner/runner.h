#pragma once

#include <string>
#include <vector>

#include "runner/test.h"

namespace runner {

// Runs or lists the tests of `registry` as the arguments and the environment
// ask. Returns when every selected test passed or was ignored, after the help
// and after a listing; every other ending exits the process with status 101.
void runner_main(const std::vector<std::string>& args, std::vector<TestRecord> registry);

// Convenience for main(): the arguments as a vector.
std::vector<std::string> arguments(int argc, char** argv);

}  // namespace runner
