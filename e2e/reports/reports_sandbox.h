#pragma once

// The sandbox of the report tests: a copy of the suite whose project tree
// holds the fake tool and golden files that the fake meets, run in the
// experimental mode with a private temporary directory.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "golden_files.h"
#include "golden_runner/platform/process.h"
#include "golden_runner/platform/temp_dir.h"
#include "suite_run.h"

namespace reports {

namespace fs = std::filesystem;
using e2e::Env;
using e2e::SuiteRun;

inline const fs::path kSuite = REPORTS_SUITE;
inline const fs::path kSandbox = REPORTS_SANDBOX_ROOT;
inline const fs::path kFakeVesk = REPORTS_FAKE_VESK;

// A failing run: the fake's stop command exits with 2.
inline const Env kStopFails = {{"FAKE_VESK_STOP_EXIT", "2"}};
inline constexpr std::string_view kStopAllMessage =
    "assertion `left == right` failed: exit code mismatch for stop_all\n  left: 2\n right: 0\n";

class ReportsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    e2e::write_passing_golden_files(kSandbox / "tests/golden/vesk");
    const fs::path tool =
        kSandbox / "target" / "debug" / (std::string("vesk") + REPORTS_EXECUTABLE_SUFFIX);
    fs::create_directories(tool.parent_path());
    // Removed first: mingw's copy_file refuses to overwrite a file.
    fs::remove(tool);
    fs::copy_file(kFakeVesk, tool);
  }

  void SetUp() override {
    auto created = platform::TempDir::create();
    ASSERT_TRUE(created.ok()) << created.error().debug();
    work_.emplace(std::move(created).value());
    fs::create_directories(temp_dir());
  }

  fs::path temp_dir() const { return work_->path() / "tmp"; }

  // The suite in the experimental mode, `format` and `args` added, with
  // the runner's own settings pinned so that the caller's shell cannot
  // change the run.
  SuiteRun run_suite(const std::string& format, const std::vector<std::string>& args,
                     const Env& env = {}) {
    platform::Command command(kSuite.string());
    command.arg("-Z").arg("unstable-options").arg("--format").arg(format);
    for (const auto& arg : args) command.arg(arg);
    command.set_env("TEST_RUNNER_EXPERIMENTAL", "1")
        .set_env("TEST_RUNNER_NOCAPTURE", "0")
        .set_env("TEST_RUNNER_SHUFFLE", "0");
    e2e::set_temp_dir(command, temp_dir());
    for (const auto& [key, value] : env) command.set_env(key, value);
    return e2e::run_command(command);
  }

  std::optional<platform::TempDir> work_;
};

}  // namespace reports
