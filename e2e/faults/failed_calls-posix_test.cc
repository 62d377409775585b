// One failed system call never hangs the suite, aborts it or leaves a home:
// the suite runs with a preloaded library (failing_call-posix.cc) that fails the
// N-th call of one function, for every N that the function is called.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sanitizer_build.h"
#include "suite_driver.h"

namespace faults {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Far beyond a run of the suite (a fraction of a second), short enough that
// a hung run costs little.
constexpr auto kHung = 30s;

// LD_PRELOAD splits its value at spaces and colons: a library whose path
// holds one (a clone under "My Projects") is preloaded from a copy in
// `scratch`; nothing when that path holds one too.
std::optional<fs::path> preloadable(const fs::path& library, const fs::path& scratch) {
  const auto splits = [](const fs::path& path) {
    return path.string().find_first_of(" :") != std::string::npos;
  };
  if (!splits(library)) return library;
  const fs::path copy = scratch / library.filename();
  if (splits(copy)) return std::nullopt;
  fs::copy_file(library, copy, fs::copy_options::overwrite_existing);
  return copy;
}

class FailedCallsTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    library_ = preloadable(FAILING_CALL_LIBRARY, workspace.path());
    if (!library_) {
      GTEST_SKIP() << "LD_PRELOAD cannot name the failing-call library: its path and the "
                      "temporary directory's both hold a space or a colon";
    }
  }

  // The suite with the N-th call of the function failing (0: none).
  platform::Result<platform::RunOutput> run_failing(long at, const fs::path& count_file = {}) {
    Env env{{"LD_PRELOAD", library_->string()},
            {"FAILING_CALL", GetParam()},
            {"FAILING_CALL_AT", std::to_string(at)},
            // Replaced after every result: renames and syncs to fail too.
            {"XML_OUTPUT_FILE", (workspace.path() / "result.xml").string()}};
    if (!count_file.empty()) env.emplace_back("FAILING_CALL_COUNT", count_file.string());
    platform::RunLimits limits;
    limits.time_limit = kHung;
    return platform::run(workspace.suite_command({"--test-threads", "2"}, env), limits);
  }

  Workspace workspace;
  std::optional<fs::path> library_;
};

TEST_P(FailedCallsTest, EachCallFailingOnceEndsInAResultAndLeavesNoHome) {
#if defined(E2E_ADDRESS_SANITIZER) || defined(E2E_THREAD_SANITIZER)
  GTEST_SKIP()
      << "a sanitizer's runtime must be the first library loaded, before any preloaded one";
#endif
  const fs::path count_file = workspace.path() / "count";
  const auto counted = run_failing(0, count_file);
  ASSERT_TRUE(counted.ok()) << counted.error().debug();
  ASSERT_EQ(counted.value().exit_code, 0)
      << counted.value().stdout_bytes << counted.value().stderr_bytes;
  const std::string counted_calls = fs::exists(count_file) ? read_file(count_file) : "";
  ASSERT_FALSE(counted_calls.empty())
      << "the failing-call library was not preloaded: " << counted.value().stderr_bytes;
  const long calls = std::stol(counted_calls);
  ASSERT_GT(calls, 0) << "the suite never calls " << GetParam();

  // Runs on two threads differ a little in their number of calls.
  std::vector<std::string> problems;
  for (long at = 1; at <= calls + calls / 10 + 1; ++at) {
    const auto run = run_failing(at);
    std::string problem;
    if (!run.ok()) {
      problem = run.error().debug();
    } else if (run.value().exit_code != 0 && run.value().exit_code != 101) {
      problem = "status " + std::to_string(run.value().exit_code) + ": " +
                run.value().stderr_bytes.substr(0, 500);
    } else if (run.value().exit_code == 101 && !contains(run.value().stdout_bytes, "FAILED") &&
               !contains(run.value().stderr_bytes, "error: ")) {
      problem = "status 101 without a failed test or an error line";
    }
    if (!fs::is_empty(workspace.temp_dir())) {
      problem += " (a home was left behind)";
      for (const auto& entry : fs::directory_iterator(workspace.temp_dir())) fs::remove_all(entry);
    }
    if (!problem.empty()) problems.push_back("call " + std::to_string(at) + ": " + problem);
  }
  EXPECT_TRUE(problems.empty()) << calls << " calls; " << problems.size()
                                << " ended badly, first: " << problems.front();
}

INSTANTIATE_TEST_SUITE_P(Functions, FailedCallsTest,
                         ::testing::Values("write", "read", "open", "pipe2", "spawn",
                                           "pthread_create", "mkdir", "rename", "fsync", "mmap"),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
}  // namespace faults
