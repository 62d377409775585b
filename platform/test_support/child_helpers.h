#pragma once

// What the process tests share: the tiny helper programs built beside the
// platform library (PLATFORM_HELPER_DIR, set by CMake for these tests) and
// a run that is expected to succeed.

#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "golden_runner/platform/process.h"

namespace test_support {

inline std::string helper(const std::string& name) {
  return std::string(PLATFORM_HELPER_DIR) + "/" + name;
}

// The run's output; a failed run fails the test and gives an empty output.
inline platform::RunOutput run_ok(const platform::Command& command) {
  platform::Result<platform::RunOutput> result = platform::run(command);
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().debug());
  return result.ok() ? std::move(result).value() : platform::RunOutput{};
}

}  // namespace test_support
