// runner_main ends the process, so each case runs it in a child: this same
// executable, started again with the case's name in the environment.

#include "golden_runner/runner/runner.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "golden_runner/platform/path_text.h"
#include "golden_runner/platform/process.h"
#include "golden_runner/runner/test.h"
#include "test_support/own_executable.h"

namespace runner {
namespace {

// A static initialiser, child_mode, decides which role the process plays before main begins.
// Without the variable it yields false and the tests below run; with it, the process runs the
// named row of child_cases() through runner_main and exits, never reaching the tests. Each test
// goes through run_child, which sets the variable, and then judges the child only by its exit code
// and its two output streams.
constexpr const char* kCaseVariable = "RUNNER_MAIN_TEST_CASE";

void passes() { std::cout << "quiet success\n"; }
void fails() { fail("it failed"); }

// An exception that would leave a noexcept function calls std::terminate, so the process ends
// inside the test and no result gets back to the runner.
void fail_without_unwinding() noexcept { fail("cannot unwind"); }
void dies() {
  std::cout << "said before dying\n";
  fail_without_unwinding();
}

struct ChildCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<TestRecord> tests;
};

const std::vector<ChildCase>& child_cases() {
  // Built on the first call, which comes from child_mode during static initialisation, so the
  // table does not depend on the order in which globals are set up.
  static const std::vector<ChildCase> cases = {
      {"passing", {}, {make_test("passing_test", passes, TestKind::integration)}},
      {"failing",
       {"--test-threads", "1"},
       {make_test("failing_test_with_a_long_name", fails, TestKind::integration),
        make_test("passing_test", passes, TestKind::integration)}},
      {"help", {"--help"}, {make_test("passing_test", passes, TestKind::integration)}},
      {"bad_option", {"--bogus"}, {make_test("passing_test", passes, TestKind::integration)}},
      {"list", {"--list"}, {make_test("passing_test", passes, TestKind::integration)}},
      {"log_in_missing_directory",
       {"--logfile", "missing-directory-of-runner-main-test/run.log"},
       {make_test("passing_test", passes, TestKind::integration)}},
      {"experimental",
       {"-Z", "unstable-options"},
       {make_test("passing_test", passes, TestKind::integration)}},
      {"dies", {}, {make_test("dies", dies, TestKind::integration)}},
  };
  return cases;
}

// In the child: run the case and end the process as runner_main would.
[[maybe_unused]] const bool child_mode = [] {
  const char* name = std::getenv(kCaseVariable);
  if (name == nullptr) return false;
  for (const ChildCase& c : child_cases()) {
    // The string_view makes this compare characters; two const char* would compare addresses.
    if (c.name != std::string_view(name)) continue;
    // Takes the program name's place ahead of the case's options; the usage line expected in the
    // help test shows it.
    std::vector<std::string> args{"runner_main_test"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    runner_main(args, c.tests);
    // Reached when runner_main returns, as for passing, help and list. Without this exit the child
    // would go on into main and run these tests itself.
    std::exit(0);
  }
  // A name with no row in the table ends with 3, which differs from both the 0 and the 101 that
  // tests expect, so a mistyped case cannot pass for a real one.
  std::exit(3);
}();

platform::RunOutput run_child(const char* name,
                              std::vector<std::pair<std::string, std::string>> env = {}) {
  platform::Command command(platform::path_text(test_support::own_executable()));
  command.set_env(kCaseVariable, name);
  for (auto& [key, value] : env) command.set_env(std::move(key), std::move(value));
  auto output = platform::run(command);
  // If running the child gives an error, there is no output to judge; the exception makes the
  // calling test fail with the error's text.
  if (!output) throw std::runtime_error(output.error().debug());
  return std::move(output.value());
}

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

TEST(RunnerMain, ReturnsWhenEveryTestPasses) {
  const auto output = run_child("passing");
  EXPECT_EQ(output.exit_code, 0) << output.stderr_bytes;
  EXPECT_THAT(output.stdout_bytes, HasSubstr("test result: ok"));
  EXPECT_THAT(output.stdout_bytes, Not(HasSubstr("quiet success")));  // captured
}

TEST(RunnerMain, ExitsWith101AfterReportingEveryTestWhenOneFails) {
  const auto output = run_child("failing");
  EXPECT_EQ(output.exit_code, 101);
  EXPECT_THAT(output.stdout_bytes, HasSubstr("thread 'failing_test_with_a_long_name' ("));
  EXPECT_THAT(output.stdout_bytes,
              HasSubstr("it failed\nnote: run with `TEST_RUNNER_BACKTRACE=1`"));
  // The failing test comes first in this case and runs on one thread, so this line shows that the
  // run carries on after a failure.
  EXPECT_THAT(output.stdout_bytes, HasSubstr("test passing_test ... ok"));
  EXPECT_EQ(output.stderr_bytes, "");
}

TEST(RunnerMain, ShowsABacktraceWhenTheSettingAsksForOne) {
  // The same case as above with only the environment changed: the backtrace takes the place of the
  // note.
  const auto output = run_child("failing", {{"TEST_RUNNER_BACKTRACE", "full"}});
  EXPECT_EQ(output.exit_code, 101);
  EXPECT_THAT(output.stdout_bytes, HasSubstr("it failed\nstack backtrace:\n"));
  EXPECT_THAT(output.stdout_bytes, Not(HasSubstr("note: run with")));
}

TEST(RunnerMain, HelpAndListingReturn) {
  const auto help = run_child("help");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_THAT(help.stdout_bytes, StartsWith("Usage: runner_main_test [OPTIONS] [FILTERS...]\n"));

  const auto list = run_child("list");
  EXPECT_EQ(list.exit_code, 0);
  EXPECT_THAT(list.stdout_bytes, StartsWith("passing_test: test\n"));
}

TEST(RunnerMain, AnInvalidCommandLineIsOneErrorLine) {
  const auto output = run_child("bad_option");
  EXPECT_EQ(output.exit_code, 101);
  // Whole-string equality, here and for stdout, also rules out any further output, such as a usage
  // text or a started run.
  EXPECT_EQ(output.stderr_bytes, "error: Unrecognized option: 'bogus'\n");
  EXPECT_EQ(output.stdout_bytes, "");
}

TEST(RunnerMain, InvalidSettingsRaiseAFailureOnTheMainThread) {
  const auto threads = run_child("passing", {{"TEST_RUNNER_THREADS", "0"}});
  EXPECT_EQ(threads.exit_code, 101);
  EXPECT_THAT(threads.stderr_bytes, StartsWith("\nthread 'main' ("));
  EXPECT_THAT(threads.stderr_bytes,
              HasSubstr(":\nTEST_RUNNER_THREADS is `0`, should be a positive integer.\n"));
  // Refused before the run reports anything.
  EXPECT_EQ(threads.stdout_bytes, "");

  const auto seed = run_child(
      "experimental", {{"TEST_RUNNER_EXPERIMENTAL", "1"}, {"TEST_RUNNER_SHUFFLE_SEED", "abc"}});
  EXPECT_EQ(seed.exit_code, 101);
  EXPECT_THAT(seed.stderr_bytes, StartsWith("\nthread 'main' ("));
  EXPECT_THAT(seed.stderr_bytes,
              HasSubstr(":\nTEST_RUNNER_SHUFFLE_SEED is `abc`, should be a number.\n"));
}

TEST(RunnerMain, ALogFileThatCannotBeCreatedIsAnIoError) {
  const auto output = run_child("log_in_missing_directory");
  EXPECT_EQ(output.exit_code, 101);
  // The warning reaches stdout with no line end after it, so the comparison has none either.
  EXPECT_EQ(output.stdout_bytes, "warning: `--logfile` is deprecated");
  EXPECT_THAT(output.stderr_bytes,
              StartsWith("error: io error when listing tests: Os { code: 2, kind: NotFound"));
}

TEST(RunnerMain, AFailureThatCannotUnwindFirstWritesTheCapturedOutput) {
  const auto output = run_child("dies");
  EXPECT_NE(output.exit_code, 0);
  // 101 would mean that the failure was reported in the ordinary way, as in the failing case.
  EXPECT_NE(output.exit_code, 101);
  // The first line break ends the test's own line and the second opens the failure message, so the
  // captured text has to come out first.
  EXPECT_THAT(output.stdout_bytes, HasSubstr("said before dying\n\nthread 'dies' ("));
  EXPECT_THAT(output.stdout_bytes, HasSubstr(":\ncannot unwind\n"));
}

}  // namespace
}  // namespace runner
