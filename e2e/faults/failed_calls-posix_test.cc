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

  // The suite (with `args` after the thread count) with the N-th call of
  // the function failing (0: none), its tool changed by `tool_env`.
  platform::Result<platform::RunOutput> run_failing(long at, const Env& tool_env,
                                                    const std::vector<std::string>& args,
                                                    const fs::path& count_file = {}) {
    Env env{{"LD_PRELOAD", library_->string()},
            {"FAILING_CALL", GetParam()},
            {"FAILING_CALL_AT", std::to_string(at)},
            // Replaced after every result: renames and syncs to fail too.
            {"XML_OUTPUT_FILE", (workspace.path() / "result.xml").string()}};
    if (!count_file.empty()) env.emplace_back("FAILING_CALL_COUNT", count_file.string());
    env.insert(env.end(), tool_env.begin(), tool_env.end());
    platform::RunLimits limits;
    limits.time_limit = kHung;
    std::vector<std::string> suite_args{"--test-threads", "2"};
    suite_args.insert(suite_args.end(), args.begin(), args.end());
    return platform::run(workspace.suite_command(suite_args, env), limits);
  }

  // Fails every call of the function in turn: each run ends in a result
  // (with `must_fail`, a failed test or an error, never a pass) and leaves
  // no home.
  void fail_each_call(const Env& tool_env, const std::vector<std::string>& args, bool must_fail) {
    const fs::path count_file = workspace.path() / "count";
    const auto counted = run_failing(0, tool_env, args, count_file);
    ASSERT_TRUE(counted.ok()) << counted.error().debug();
    ASSERT_EQ(counted.value().exit_code, must_fail ? 101 : 0)
        << counted.value().stdout_bytes.substr(0, 2000) << counted.value().stderr_bytes;
    const std::string counted_calls = fs::exists(count_file) ? read_file(count_file) : "";
    ASSERT_FALSE(counted_calls.empty())
        << "the failing-call library was not preloaded: " << counted.value().stderr_bytes;
    const long calls = std::stol(counted_calls);
    ASSERT_GT(calls, 0) << "the suite never calls " << GetParam();

    // Runs on two threads differ a little in their number of calls.
    std::vector<std::string> problems;
    for (long at = 1; at <= calls + calls / 10 + 1; ++at) {
      const auto run = run_failing(at, tool_env, args);
      std::string problem;
      if (!run.ok()) {
        problem = run.error().debug();
      } else if (run.value().exit_code != 101 && (must_fail || run.value().exit_code != 0)) {
        problem = "status " + std::to_string(run.value().exit_code) + ": " +
                  run.value().stderr_bytes.substr(0, 500);
      } else if (run.value().exit_code == 101 && !contains(run.value().stdout_bytes, "FAILED") &&
                 !contains(run.value().stderr_bytes, "error: ")) {
        problem = "status 101 without a failed test or an error line";
      }
      if (!fs::is_empty(workspace.temp_dir())) {
        problem += " (a home was left behind)";
        for (const auto& entry : fs::directory_iterator(workspace.temp_dir())) {
          fs::remove_all(entry);
        }
      }
      if (!problem.empty()) problems.push_back("call " + std::to_string(at) + ": " + problem);
    }
    EXPECT_TRUE(problems.empty()) << calls << " calls; " << problems.size()
                                  << " ended badly, first: " << problems.front();
  }

  Workspace workspace;
  std::optional<fs::path> library_;
};

#if defined(E2E_ADDRESS_SANITIZER) || defined(E2E_THREAD_SANITIZER)
#define SKIP_UNDER_SANITIZERS()                                                         \
  GTEST_SKIP() << "a sanitizer's runtime must be the first library loaded, before any " \
                  "preloaded one"
#else
#define SKIP_UNDER_SANITIZERS() (void)0
#endif

TEST_P(FailedCallsTest, EachCallFailingOnceEndsInAResultAndLeavesNoHome) {
  SKIP_UNDER_SANITIZERS();
  fail_each_call({}, {}, /*must_fail=*/false);
}

// A large standard-output mismatch (the list case's 2 MiB flood against
// its golden file) takes the scratch files: the failure text's byte list
// and the result document's spool. Any call failing there (a full disk
// for the C stream writes, no memory for the reader's chunks) still ends
// in the case's failure, never in a pass. The list case alone runs: every
// call of the run is failed in turn.
class LargeMismatchCallsTest : public FailedCallsTest {};

TEST_P(LargeMismatchCallsTest, EachCallFailingOnceStillFailsTheCase) {
  SKIP_UNDER_SANITIZERS();
  fail_each_call({{"FAULT_VESK_LIST", "flood"}, {"FAULT_VESK_FLOOD_MB", "2"}},
                 {"--exact", "golden_list_empty"}, /*must_fail=*/true);
}

INSTANTIATE_TEST_SUITE_P(Functions, LargeMismatchCallsTest, ::testing::Values("fwrite", "mmap"),
                         [](const auto& param_info) { return std::string(param_info.param); });

INSTANTIATE_TEST_SUITE_P(Functions, FailedCallsTest,
                         ::testing::Values("write", "read", "open", "pipe2", "spawn",
                                           "pthread_create", "mkdir", "rename", "fsync", "mmap"),
                         [](const auto& param_info) { return std::string(param_info.param); });

}  // namespace
}  // namespace faults
