// CI-grade runs end to end on a copy of the suite: a case made flaky on
// purpose (its tool fails on its first run only) is found by rounds
// (TEST_RUNNER_REPEAT=until-fail:N) and reported flaky by retries
// (until-pass:N) in every format and in the result file; an empty
// selection fails when asked; a bad setting stops the suite at start.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "protocol_sandbox.h"

namespace protocol {
namespace {

class RepeatTest : public ProtocolTest {
 protected:
  // golden_list_empty's tool fails on its first run in this test only.
  Env flaky_list(Env env) const {
    env.emplace_back("FAKE_VESK_LIST_ACTION", "fail_once");
    env.emplace_back("FAKE_VESK_ONCE_FILE", path("failed_once").string());
    return env;
  }
};

TEST_F(RepeatTest, RoundsStopAtTheFirstFailingRoundAndNameIt) {
  // The case fails in the first round: the other rounds never run.
  const SuiteRun found =
      run_suite({"--test-threads", "2"}, flaky_list({{"TEST_RUNNER_REPEAT", "until-fail:3"}}));
  EXPECT_EQ(found.exit_code, 101) << found.out << found.err;
  EXPECT_TRUE(found.out.starts_with("\nround 1 of 3\n\nrunning 9 tests\n")) << found.out;
  EXPECT_TRUE(e2e::contains(found.out, "test golden_list_empty ... FAILED\n")) << found.out;
  EXPECT_TRUE(found.out.ends_with("rounds: round 1 of 3 failed, after 0 that passed\n\n"))
      << found.out;
  EXPECT_FALSE(e2e::contains(found.out, "round 2 of 3"));

  // Now that it has failed once, three rounds pass, each a fresh run.
  const SuiteRun passing = run_suite({}, flaky_list({{"TEST_RUNNER_REPEAT", "until-fail:3"}}));
  EXPECT_EQ(passing.exit_code, 0) << passing.out << passing.err;
  EXPECT_EQ(e2e::count_of(passing.out, "test result: ok. 9 passed"), 3u) << passing.out;
  EXPECT_TRUE(passing.out.ends_with("rounds: all 3 passed\n\n")) << passing.out;
  EXPECT_TRUE(fs::is_empty(system_tmp())) << "every round removes its homes";
}

TEST_F(RepeatTest, RetriesReportTheCaseFlakyInEveryFormatAndTheResultFile) {
  struct Format {
    std::vector<std::string> args;
    std::string flaky_report;  // what names the case flaky
    std::string result;        // the case's result, reported once
  } formats[] = {
      {{},
       "test golden_list_empty ... ok\nflaky: golden_list_empty passed on attempt 2 of 3; "
       "attempt 1 failed: assertion `left == right` failed: exit code mismatch for list_empty\n",
       "test golden_list_empty ... "},
      {{"-q"}, "\n1 flaky test (passed on a retry): golden_list_empty\n\n", "flaky test"},
      {{"-Z", "unstable-options", "--format", "json"},
       "{ \"type\": \"test\", \"event\": \"flaky\", \"name\": \"golden_list_empty\", "
       "\"attempt\": 2, \"attempts\": 3, \"first_failure\": \"assertion",
       "\"name\": \"golden_list_empty\", \"event\": \"ok\""},
      {{"-Z", "unstable-options", "--format", "junit"},
       "name=\"golden_list_empty\" time=\"0\"><flakyFailure message=\"assertion",
       "name=\"golden_list_empty\""},
  };
  for (const Format& format : formats) {
    fs::remove(path("failed_once"));
    const fs::path xml = path("results.xml");
    std::vector<std::string> args = format.args;
    args.insert(args.end(), {"--test-threads", "1"});
    const SuiteRun run = run_suite(args, flaky_list({{"TEST_RUNNER_REPEAT", "until-pass:3"},
                                                     {"TEST_RUNNER_EXPERIMENTAL", "1"},
                                                     {"XML_OUTPUT_FILE", xml.string()}}));
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_TRUE(e2e::contains(run.out, format.flaky_report)) << run.out;
    EXPECT_EQ(e2e::count_of(run.out, format.result), 1u) << run.out;
    EXPECT_TRUE(fs::is_empty(system_tmp())) << "each attempt removes its home";
    const std::string document = e2e::read_file(xml);
    // Named after the program, without a directory or ".exe".
    EXPECT_TRUE(e2e::contains(document, "<testsuite name=\"golden_vesk_protocol\" "));
    EXPECT_TRUE(e2e::contains(document, "name=\"golden_list_empty\" time=\"")) << document;
    EXPECT_EQ(e2e::count_of(document,
                            "<flakyFailure message=\"assertion `left == right` failed: "
                            "exit code mismatch for list_empty\""),
              1u)
        << document;
  }

  // Flaky tests may fail the run instead.
  fs::remove(path("failed_once"));
  const SuiteRun strict = run_suite(
      {}, flaky_list({{"TEST_RUNNER_REPEAT", "until-pass:3"}, {"TEST_RUNNER_FLAKY", "fail"}}));
  EXPECT_EQ(strict.exit_code, 101) << strict.out << strict.err;
  EXPECT_TRUE(
      e2e::contains(strict.out, "note: flaky: passed on attempt 2 of 3 (TEST_RUNNER_FLAKY=fail)"))
      << strict.out;
}

TEST_F(RepeatTest, AnEmptySelectionFailsOnlyWhenAsked) {
  const SuiteRun quiet = run_suite({"zzz"}, {});
  EXPECT_EQ(quiet.exit_code, 0) << quiet.out << quiet.err;
  EXPECT_TRUE(e2e::contains(quiet.out, "running 0 tests")) << quiet.out;

  const SuiteRun refused = run_suite({"zzz"}, {{"TEST_RUNNER_FAIL_IF_EMPTY", "1"}});
  EXPECT_EQ(refused.exit_code, 101);
  EXPECT_EQ(refused.err, "error: the run selects no test, and TEST_RUNNER_FAIL_IF_EMPTY is set\n");
  EXPECT_EQ(refused.out, "");
}

TEST_F(RepeatTest, BadSettingsStopTheSuiteBeforeAnyTestRuns) {
  struct Case {
    const char* name;
    const char* value;
    const char* error;
  } cases[] = {
      {"TEST_RUNNER_REPEAT", "sometimes",
       "error: TEST_RUNNER_REPEAT is `sometimes`, should be until-fail:N or until-pass:N with N "
       "a positive integer\n"},
      {"TEST_RUNNER_FLAKY", "ignore",
       "error: TEST_RUNNER_FLAKY is `ignore`, should be fail or pass\n"},
  };
  for (const Case& c : cases) {
    const SuiteRun run =
        run_suite({}, {{c.name, c.value}, {"FAKE_VESK_REPORT_DIR", path("runs").string()}});
    EXPECT_EQ(run.exit_code, 101) << c.name;
    EXPECT_EQ(run.err, c.error);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fs::exists(path("runs"))) << "no tool ran";
  }
}

}  // namespace
}  // namespace protocol
