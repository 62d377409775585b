#pragma once

// Test support for the report formats: records, a driver that keeps the
// tally as the runner does, fixed runs that show every outcome, and the
// console and approved copies they are compared through.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "golden_runner/runner/reporter.h"
#include "test_support/approved.h"
#include "test_support/collecting_console.h"

namespace runner::test_support {

// A test record at a fixed source position.
inline TestRecord test_record(std::string name, TestKind kind = TestKind::integration) {
  TestRecord r;
  r.name = std::move(name);
  r.kind = kind;
  r.source_path = "tests/golden_vesk/cases.cc";
  r.start_line = 88;
  r.start_col = 4;
  r.end_line = 88;
  r.end_col = static_cast<std::uint32_t>(4 + r.name.size());
  return r;
}

inline TestRecord ignored_record(std::string name, std::optional<std::string> message) {
  TestRecord r = test_record(std::move(name));
  r.ignore = true;
  r.ignore_message = std::move(message);
  return r;
}

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Captured output that needs every kind of escaping.
inline const std::string awkward_output =
    "\nthread 'golden_broken' (4242) panicked at tests/golden_vesk/cases.cc:97:5:\n"
    "quote \" backslash \\ tab\t escape \x1b bell \x07 delete \x7f\n"
    "cdata end ]]> and ]]]> processing <?xml version=\"1.0\"?>\r\n"
    "invalid \xff byte, accent \xc3\xa9\n";

struct SampleResult {
  TestRecord record;
  TestOutcome outcome;
  std::optional<Duration> duration;
  std::string output;
};

// The results of the sample run, in arrival order.
inline std::vector<SampleResult> sample_results() {
  return {
      {test_record("golden_alpha"), TestOutcome::ok(), microseconds(1500), "passing noise\n"},
      {test_record("golden_broken"),
       TestOutcome::failed("assertion `left == right` failed: exit code of <broken> & \"more\""),
       milliseconds(2000), awkward_output},
      {ignored_record("ignored_plain", std::nullopt), TestOutcome::ignored(), std::nullopt, ""},
      {ignored_record("ignored_reason", "waits for \"fix\"\tsoon"), TestOutcome::ignored(),
       std::nullopt, ""},
      {test_record("golden_slow"), TestOutcome::time_limit_failed(), milliseconds(1250), "late\n"},
      {test_record("module::inner::unit_case", TestKind::unit),
       TestOutcome::failed_with("<&\"'>\nsecond line"), microseconds(100), "note text\n"},
      {test_record("top_case", TestKind::unit), TestOutcome::ok(), milliseconds(60000), ""},
      {test_record(" Guide - example (line 3) ", TestKind::documentation), TestOutcome::ok(),
       std::nullopt, ""},
      {test_record("plain_unknown", TestKind::unknown), TestOutcome::ok(), std::nullopt, "x\n"},
  };
}

inline RunTally sample_tally() {
  RunTally tally;
  tally.total = 9;
  tally.passed = 4;
  tally.failed = 3;
  tally.ignored = 2;
  tally.filtered_out = 1;
  tally.elapsed = milliseconds(3500);
  tally.concurrency = 4;
  return tally;
}

// Plays a whole run of `results` as the runner would with several threads
// (every start first, a timeout warning for the second test).
inline void play_run(Reporter& reporter, const std::vector<SampleResult>& results,
                     const RunTally& final_tally,
                     std::optional<std::uint64_t> seed = std::nullopt) {
  RunTally tally;
  reporter.run_start(results.size(), seed);
  for (const SampleResult& result : results) reporter.test_start(result.record, tally);
  if (results.size() > 1) reporter.timeout_warning(results[1].record);
  for (const SampleResult& result : results) {
    reporter.test_result(result.record, result.outcome, result.duration, result.output, tally);
  }
  reporter.run_finish(final_tally);
}

// Drives a reporter through a run and keeps the tally as the runner does.
class RunDriver {
 public:
  RunDriver(Reporter& reporter, std::size_t total, std::size_t concurrency,
            std::optional<std::uint64_t> seed = std::nullopt)
      : reporter_(reporter) {
    tally_.total = total;
    tally_.concurrency = concurrency;
    reporter_.run_start(total, seed);
  }

  void start(const TestRecord& record) { reporter_.test_start(record, tally_); }

  // Delivers a result and counts it.
  void result(const TestRecord& record, const TestOutcome& outcome, std::string output = {},
              std::optional<Duration> duration = std::nullopt) {
    reporter_.test_result(record, outcome, duration, output, tally_);
    add_result(tally_, record, outcome, std::move(output));
  }

  // Start and result at once, as a run reports every test.
  void run(const TestRecord& record, const TestOutcome& outcome, std::string output = {},
           std::optional<Duration> duration = std::nullopt) {
    start(record);
    result(record, outcome, std::move(output), duration);
  }

  void finish(Duration elapsed, std::size_t filtered_out = 0) {
    tally_.elapsed = elapsed;
    tally_.filtered_out = filtered_out;
    reporter_.run_finish(tally_);
  }

  RunTally& tally() { return tally_; }

 private:
  Reporter& reporter_;
  RunTally tally_;
};

// Captured output as a failing test leaves it, with bytes that are not UTF-8.
inline const std::string kFailureOutput =
    "\nthread 'golden_setup' (4242) panicked at tests/golden_vesk/cases.cc:200:5:\n"
    "bad bytes: \xff\xfe end\n";

// One run with every outcome, seven tests at four threads with seed 42, as
// the approved copies of both console formats show it.
inline void play_every_outcome(Reporter& reporter) {
  RunDriver run(reporter, 7, 4, 42);
  run.run(test_record("golden_list_empty"), TestOutcome::ok(), "", milliseconds(125));
  run.run(test_record("golden_setup"), TestOutcome::failed(), kFailureOutput, milliseconds(300));
  run.run(test_record("golden_deliver"),
          TestOutcome::failed_with("panicked after reporting success"));
  run.run(test_record("golden_stop_all"), TestOutcome::time_limit_failed(), "", milliseconds(1500));
  run.run(ignored_record("golden_unknown_cmd", std::nullopt), TestOutcome::ignored());
  run.run(ignored_record("golden_deliver_no_target", "needs bash"), TestOutcome::ignored());
  run.run(test_record("golden_stop_nonexistent"), TestOutcome::ok(), "hello from the test\n",
          milliseconds(750));
  run.finish(milliseconds(840), 2);
}

// An outcome after retries (three attempts allowed): `failures` failed
// attempts came first, the first with captured output and its first line.
inline TestOutcome retried(TestOutcome last, std::size_t failures, bool flaky) {
  last.attempts_allowed = 3;
  last.flaky = flaky;
  for (std::size_t i = 0; i < failures; ++i) {
    FailedAttempt attempt;
    attempt.failure_line = i == 0 ? "assertion `left == right` failed: exit code of <list>" : "";
    attempt.output = i == 0 ? kFailureOutput : "";
    attempt.duration = milliseconds(40);
    attempt.timed_out = i == 1;
    last.failed_attempts.push_back(std::move(attempt));
  }
  return last;
}

// A run with retries, at two threads: a test that passed on its second
// attempt, one that failed all three, one that passed on its third where
// flaky tests fail the run, and one that needed no retry.
inline void play_retried_run(Reporter& reporter) {
  RunDriver run(reporter, 4, 2);
  run.run(test_record("golden_list_empty"), retried(TestOutcome::ok(), 1, true), "",
          milliseconds(125));
  run.run(test_record("golden_setup"), retried(TestOutcome::failed("still broken"), 2, false),
          kFailureOutput, milliseconds(300));
  run.run(
      test_record("golden_deliver"),
      retried(TestOutcome::failed_with("flaky: passed on attempt 3 of 3 (TEST_RUNNER_FLAKY=fail)"),
              2, true),
      "", milliseconds(90));
  run.run(test_record("golden_stop_all"), TestOutcome::ok(), "", milliseconds(20));
  run.finish(milliseconds(900));
}

// What the reporter that `make` builds (default options) writes for the
// retried run, which fails.
inline std::string retried_run_text(std::unique_ptr<Reporter> (*make)(const RunOptions&,
                                                                      Console&)) {
  CollectingConsole out;
  play_retried_run(*make(RunOptions{}, out.console));
  return out.text;
}

// The every-outcome run through the reporter that `make` builds, with
// timing enforced, the output of passes shown and colour markers on: it
// reads as the approved copy `approved_name` shows.
inline void expect_every_outcome_approved(std::unique_ptr<Reporter> (*make)(const RunOptions&,
                                                                            Console&),
                                          const std::string& approved_name) {
  RunOptions options;
  options.timing = TimingOptions{};
  options.timing->enforce_limits = true;
  options.show_output = true;
  CollectingConsole out(/*colour=*/true);
  play_every_outcome(*make(options, out.console));
  expect_approved(approved_name, out.text);
}

}  // namespace runner::test_support
