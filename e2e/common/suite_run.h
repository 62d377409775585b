#pragma once

// Running a copy of the golden suite from a GoogleTest driver.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "golden_runner/platform/path_text.h"
#include "golden_runner/platform/process.h"

namespace e2e {

// Settings added to a run's environment, in order.
using Env = std::vector<std::pair<std::string, std::string>>;

// The suite's nine tests, in registry order.
inline constexpr const char* kAllTests[] = {
    "golden_cleanup_session_empty",
    "golden_deliver",
    "golden_deliver_no_target",
    "golden_list_empty",
    "golden_session_resume_empty",
    "golden_setup",
    "golden_stop_all",
    "golden_stop_nonexistent",
    "golden_unknown_cmd",
};

struct SuiteRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Points the system's temporary directory of the command's process at
// `dir`: TMPDIR on POSIX systems, TMP (else TEMP) on Windows.
inline void set_temp_dir(platform::Command& command, const std::filesystem::path& dir) {
  for (const char* name : {"TMPDIR", "TMP", "TEMP"}) {
    command.set_env(name, platform::path_text(dir));
  }
}

// Wine's CreateProcessW fails now and then with ERROR_INTERNAL_ERROR when
// the new process dies while Wine sets it up (seen on a loaded machine);
// Windows never answers a start with it.
inline constexpr int kWineInternalError = 1359;

// Runs a command to completion; a run that cannot be made is a test failure.
// A start that failed with Wine's internal error is tried once more, and
// the test's output says so.
inline SuiteRun run_command(const platform::Command& command) {
  auto result = platform::run(command);
  if (!result.ok() && result.error().os_code() == kWineInternalError) {
    std::printf("note: starting `%s` failed with Wine's internal error (%s); trying once more\n",
                platform::command_line(command).c_str(), result.error().debug().c_str());
    result = platform::run(command);
  }
  EXPECT_TRUE(result.ok()) << result.error().debug();
  if (!result.ok()) return {};
  return {result.value().exit_code, std::move(result.value().stdout_bytes),
          std::move(result.value().stderr_bytes)};
}

}  // namespace e2e
