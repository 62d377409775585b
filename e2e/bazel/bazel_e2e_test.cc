// The suite under a real Bazel 2.1 as an sh_test with three shards: the
// shards together run the nine cases once each, a filter runs one, and a
// failing tool, a hung one and a case that fails once are reported by Bazel
// as a failure, a timeout and a flaky test. Every shard's test.xml is the
// runner's own document, valid, with times and failure messages.
//
// Bazel runs offline: the repositories it would download are replaced by
// the stand-ins beside this file, and it keeps everything in the build tree.
// It is installed by scripts/install-bazel.sh; without it the tests skip.

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "files.h"
#include "golden_runner/platform/process.h"
#include "suite_run.h"
#include "test_support/xml_check.h"

namespace {

namespace fs = std::filesystem;
using runner::test_support::junit_cases;
using runner::test_support::JunitCase;

const fs::path kBazel = BAZEL_BINARY;
const fs::path kWork = BAZEL_WORK_DIR;
const fs::path kStandins = BAZEL_STANDINS;
const fs::path kSuite = BAZEL_SUITE;
const std::string kSuiteName = "golden_vesk_bazel";

fs::path workspace() { return kWork / "workspace"; }

// The shard directories of the last `bazel test` (shard_1_of_3, ...).
fs::path shard_dir(int shard) {
  return workspace() / "bazel-testlogs" / "suite" / ("shard_" + std::to_string(shard) + "_of_3");
}

struct BazelRun {
  int exit_code = -1;
  std::string output;  // standard output and error
};

class BazelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!fs::exists(kBazel)) return;
    fs::create_directories(workspace());
    e2e::write_file(workspace() / "WORKSPACE", "workspace(name = \"golden_vesk_bazel\")\n");
    e2e::write_file(workspace() / "BUILD",
                    "sh_test(\n"
                    "    name = \"suite\",\n"
                    "    srcs = [\"suite.sh\"],\n"
                    "    shard_count = 3,\n"
                    ")\n");
    // The suite lives in the build tree, outside the workspace.
    e2e::write_file(workspace() / "suite.sh", "#!/bin/sh\nexec '" + kSuite.string() + "' \"$@\"\n");
    fs::permissions(workspace() / "suite.sh", fs::perms::owner_all | fs::perms::group_read |
                                                  fs::perms::group_exec | fs::perms::others_read |
                                                  fs::perms::others_exec);
  }

  void SetUp() override {
    if (!fs::exists(kBazel)) {
      GTEST_SKIP() << "Bazel 2.1 is not installed in the build tree (" << kBazel.string()
                   << "): scripts/install-bazel.sh installs it from npm";
    }
    // Bazel's own paths may hold no blank (its shell commands split them).
    if (kWork.string().find(' ') != std::string::npos) {
      GTEST_SKIP() << "Bazel 2.1 cannot work under a path with a blank: " << kWork.string();
    }
    // Bazel finds the workspace from its working directory, which it
    // inherits from this process.
    fs::current_path(workspace());
  }

  // `bazel test //:suite` with `flags` after the offline setup; each run
  // runs the tests again (the suite is outside Bazel's view).
  static BazelRun bazel_test(const std::vector<std::string>& flags) {
    platform::Command command(kBazel.string());
    command.arg("--batch").arg("--nohome_rc").arg("--nosystem_rc");
    command.arg("--output_user_root=" + (kWork / "output_user_root").string());
    command.arg("test").arg("//:suite");
    for (const char* repository : {"rules_cc", "rules_java", "remote_coverage_tools"}) {
      command.arg(std::string("--override_repository=") + repository + "=" +
                  (kStandins / repository).string());
    }
    command.arg("--spawn_strategy=standalone").arg("--nocache_test_results");
    command.arg("--test_output=errors").arg("--noshow_progress");
    for (const std::string& flag : flags) command.arg(flag);
    platform::RunLimits limits;
    limits.time_limit = std::chrono::minutes(10);
    auto result = platform::run(command, limits);
    EXPECT_TRUE(result.ok()) << result.error().debug();
    if (!result.ok()) return {};
    return {result.value().exit_code, result.value().stdout_bytes + result.value().stderr_bytes};
  }

  // The document of a shard, checked: valid JUnit and written by the
  // runner (its suite is named after the program), every case timed.
  static std::vector<JunitCase> shard_cases(const fs::path& xml) {
    const std::string document = e2e::read_file(xml);
    EXPECT_TRUE(runner::test_support::is_valid_junit(document)) << xml << "\n" << document;
    EXPECT_TRUE(e2e::contains(document, "<testsuite name=\"" + kSuiteName + "\""))
        << "not the runner's document: " << document;
    const std::vector<JunitCase> cases = junit_cases(document);
    for (const JunitCase& found : cases) {
      EXPECT_FALSE(found.time.empty() || found.time == "0") << found.name << " has no time";
      for (const std::string& message : found.failure_messages) {
        EXPECT_FALSE(message.empty()) << found.name << "'s failure has no message";
      }
    }
    return cases;
  }

  // Every case of the three shards' documents, by name, with how often
  // each stands there.
  static std::map<std::string, int> union_of_shards() {
    std::map<std::string, int> seen;
    for (int shard = 1; shard <= 3; ++shard) {
      for (const JunitCase& found : shard_cases(shard_dir(shard) / "test.xml")) ++seen[found.name];
    }
    return seen;
  }
};

TEST_F(BazelTest, ThreeShardsRunTheNineCasesOnceEach) {
  const BazelRun run = bazel_test({});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(e2e::contains(run.output, "//:suite")) << run.output;
  std::map<std::string, int> expected;
  for (const char* name : e2e::kAllTests) expected[name] = 1;
  EXPECT_EQ(union_of_shards(), expected);
  // Each shard's log is the runner's report of its part.
  std::size_t reported = 0;
  for (int shard = 1; shard <= 3; ++shard) {
    const std::string log = e2e::read_file(shard_dir(shard) / "test.log");
    EXPECT_TRUE(e2e::contains(log, "test result: ok.")) << log;
    reported += e2e::count_of(log, " ... ok");
  }
  EXPECT_EQ(reported, 9u);
}

TEST_F(BazelTest, TheTestFilterRunsOneCase) {
  const BazelRun run = bazel_test({"--test_filter=golden_list_empty"});
  ASSERT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(union_of_shards(), (std::map<std::string, int>{{"golden_list_empty", 1}}));
}

TEST_F(BazelTest, AFailingToolFailsTheTestWithTheCasesMessages) {
  const BazelRun run = bazel_test({"--test_env=VESK_BINARY=/bin/false"});
  EXPECT_EQ(run.exit_code, 3) << "Bazel's status for failed tests\n" << run.output;
  EXPECT_TRUE(e2e::contains(run.output, "FAILED")) << run.output;
  std::set<std::string> failed;
  for (int shard = 1; shard <= 3; ++shard) {
    for (const JunitCase& found : shard_cases(shard_dir(shard) / "test.xml")) {
      if (!found.failure_messages.empty()) failed.insert(found.name);
    }
    EXPECT_TRUE(
        e2e::contains(e2e::read_file(shard_dir(shard) / "test.log"), "test result: FAILED"));
  }
  // Every direct run fails, golden_deliver's setup among them; only the
  // delivery to nobody, which runs target/debug/vesk alone, passes.
  std::set<std::string> expected(std::begin(e2e::kAllTests), std::end(e2e::kAllTests));
  expected.erase("golden_deliver_no_target");
  EXPECT_EQ(failed, expected);
}

// Whether a process that carries `marker` in its environment is left.
bool process_with_marker_left(const std::string& marker) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (true) {
    bool found = false;
    for (const auto& entry : fs::directory_iterator("/proc")) {
      const std::string pid = entry.path().filename().string();
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      if (e2e::contains(e2e::read_file(entry.path() / "environ"), marker)) found = true;
    }
    if (!found) return false;
    if (std::chrono::steady_clock::now() > deadline) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

TEST_F(BazelTest, AHungToolTimesOutLeavingNoProcessAndTheFinishedResults) {
  const std::string marker =
      "GOLDEN_BAZEL_MARK=" +
      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  // Three threads: the shard's two other cases finish while the tool hangs.
  const BazelRun run =
      bazel_test({"--test_timeout=10", "--test_env=FAKE_VESK_LIST_ACTION=hang",
                  "--test_env=" + marker, "--test_arg=--test-threads", "--test_arg=3"});
  EXPECT_NE(run.exit_code, 0) << run.output;
  EXPECT_TRUE(e2e::contains(run.output, "TIMEOUT")) << run.output;
  EXPECT_FALSE(process_with_marker_left(marker)) << "a tool outlived the timeout";
  // golden_list_empty is the fourth case: the first shard's. Its shard's
  // runner ended its tool and kept the results that had come.
  const std::string log = e2e::read_file(shard_dir(1) / "test.log");
  EXPECT_TRUE(e2e::contains(log, "interrupted by SIGTERM; tests still running: golden_list_empty"))
      << log;
  std::set<std::string> finished;
  for (const JunitCase& found : shard_cases(shard_dir(1) / "test.xml")) finished.insert(found.name);
  EXPECT_EQ(finished, (std::set<std::string>{"golden_cleanup_session_empty", "golden_stop_all"}));
}

TEST_F(BazelTest, ACaseThatFailsOnceIsFlakyWithItsFailureKept) {
  const fs::path once = kWork / "failed_once";
  fs::remove(once);
  const BazelRun run =
      bazel_test({"--flaky_test_attempts=2", "--test_env=FAKE_VESK_LIST_ACTION=fail_once",
                  "--test_env=FAKE_VESK_ONCE_FILE=" + once.string()});
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(e2e::contains(run.output, "FLAKY")) << run.output;
  // The first attempt's document names the failure; the kept one passes.
  const std::vector<JunitCase> first =
      shard_cases(shard_dir(1) / "test_attempts" / "attempt_1.xml");
  bool failed_first = false;
  for (const JunitCase& found : first) {
    if (found.name == "golden_list_empty") failed_first = !found.failure_messages.empty();
  }
  EXPECT_TRUE(failed_first) << e2e::read_file(shard_dir(1) / "test_attempts" / "attempt_1.xml");
  for (const JunitCase& found : shard_cases(shard_dir(1) / "test.xml")) {
    EXPECT_TRUE(found.failure_messages.empty()) << found.name;
  }
}

}  // namespace
