#pragma once

// Test support: the path of the running test executable, for tests that
// start it again in a child process.

#include <filesystem>

namespace runner::test_support {

std::filesystem::path own_executable();

}  // namespace runner::test_support
