// Ending runs: from another thread, by a time limit, and the process group
// that makes both reach everything a run started.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "golden_runner/platform/process.h"
#include "golden_runner/platform/temp_dir.h"
#include "run_errors.h"
#include "test_support/child_helpers.h"
#include "test_support/process_gone-posix.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;

using test_support::helper;
using test_support::process_gone;
using test_support::wait_for_pid_file;

class RunStopTest : public ::testing::Test {
 protected:
  fs::path pid_file() const { return dir.path() / "grandchild.pid"; }

  // Runs child_family, requests a stop once its grandchild is there, and
  // gives the run's result and the grandchild's pid.
  std::pair<Result<RunOutput>, pid_t> stop_family(const char* mode) {
    RunStop stop;
    pid_t grandchild = 0;
    std::thread stopper([&] {
      grandchild = wait_for_pid_file(pid_file());
      stop.request("the test is over");
    });
    Result<RunOutput> result =
        run(Command(helper("child_family")).arg(pid_file().string()).arg(mode), {stop, {}});
    stopper.join();
    return {std::move(result), grandchild};
  }

  TempDir dir = std::move(TempDir::create()).value();
};

TEST_F(RunStopTest, StoppingFromAnotherThreadEndsTheChildAndItsGrandchild) {
  for (const char* mode : {"plain", "stubborn"}) {
    SCOPED_TRACE(mode);
    fs::remove(pid_file());
    const auto start = std::chrono::steady_clock::now();
    auto [result, grandchild] = stop_family(mode);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), ErrorKind::Interrupted);
    EXPECT_THAT(result.error().debug(), HasSubstr("RunStopped { command: "));
    EXPECT_THAT(result.error().text(), HasSubstr("was stopped: the test is over"));
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(process_gone(grandchild));
    // SIGTERM, then SIGKILL for a family that ignores it: well below a minute.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  }
}

TEST_F(RunStopTest, AStopRequestedBeforeTheRunEndsItAtOnce) {
  RunStop stop;
  stop.request("first");
  stop.request("second");  // the first reason stays
  const Result<RunOutput> result =
      run(Command(helper("child_family")).arg(pid_file().string()), {stop, {}});
  ASSERT_FALSE(result.ok());
  EXPECT_THAT(result.error().text(), HasSubstr("was stopped: first"));
  EXPECT_FALSE(fs::exists(pid_file()));
}

TEST_F(RunStopTest, ARunPastItsTimeLimitIsEndedWithWhatItWrote) {
  // What it wrote is shown alike whether the run held it or kept it in a
  // scratch file (past a held limit of 3 bytes).
  for (const std::optional<std::uint64_t> held_limit :
       {std::optional<std::uint64_t>(), std::optional<std::uint64_t>(3)}) {
    Command command(helper("child_family"));
    command.arg(pid_file().string()).held_output_limit = held_limit;
    const Result<RunOutput> result = run(command, {{}, 2500ms});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), ErrorKind::TimedOut);
    EXPECT_THAT(result.error().text(), HasSubstr("ran past the time limit of 2.5 s"));
    EXPECT_THAT(result.error().text(), HasSubstr("standard output so far: \"started\\n\""));
    EXPECT_THAT(result.error().debug(), HasSubstr("limit: 2.5s"));
    const pid_t grandchild = wait_for_pid_file(pid_file());
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(process_gone(grandchild));
    fs::remove(pid_file());
  }
}

TEST_F(RunStopTest, ARunWithinItsLimitsGivesItsOutputAsWithoutThem) {
  // The background process holds the streams for a while after the child
  // exits; the run waits for it as it would without limits.
  const Result<RunOutput> result = run(Command(helper("child_background")), {RunStop(), 60s});
  ASSERT_TRUE(result.ok()) << result.error().debug();
  EXPECT_EQ(result.value().exit_code, 0);
  EXPECT_EQ(result.value().stdout_bytes, "started\nfinished\n");
  EXPECT_EQ(result.value().stderr_bytes, "background done\n");
}

TEST(CommandLine, QuotesOnlyTheArgumentsThatNeedIt) {
  EXPECT_EQ(command_line(Command("vesk").arg("stop").arg("--all")), "vesk stop --all");
  EXPECT_EQ(command_line(Command("bash").arg("-c").arg("echo 'm' | vesk")),
            "bash -c \"echo 'm' | vesk\"");
  EXPECT_EQ(command_line(Command("vesk").arg("")), "vesk \"\"");
  // A Windows path is written as it is, as a POSIX one is, and escaped only
  // once in the diagnostic rendering.
  const Command windows(R"(Z:\tmp\tools\fake.exe)");
  EXPECT_EQ(command_line(Command(windows).arg("list")), R"(Z:\tmp\tools\fake.exe list)");
  EXPECT_EQ(stopped_run_error(Command(windows).arg("list"), "ended").debug(),
            R"(Custom { kind: Interrupted, error: RunStopped { )"
            R"(command: "Z:\\tmp\\tools\\fake.exe list", reason: "ended" } })");
}

}  // namespace
}  // namespace platform
