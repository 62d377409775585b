/*
 * Checks the terse reporter's text, mostly character for character, as gathered by a
 * CollectingConsole. Runs with every outcome and with retries are compared with approved files,
 * while the other tests spell out what they expect. Most of those send their events through a
 * RunDriver; the listing and benchmark tests call the reporter directly, because they need control
 * over the tally or over single events.
 */
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "golden_runner/runner/bench.h"
#include "golden_runner/runner/console.h"
#include "golden_runner/runner/reporter.h"
#include "test_support/report_fixture.h"

namespace runner {
namespace {

using namespace test_support;
using std::chrono::milliseconds;

TEST(TerseReporter, RunWithEveryOutcome) {
  expect_every_outcome_approved(&make_terse_reporter, "terse_run.txt");
}

TEST(TerseReporter, RetriedFailuresAreNamedAndFlakyTestsCountedApart) {
  expect_approved("terse_retries.txt", retried_run_text(&make_terse_reporter));
}

// The first failure closes the row at 3/9 and counts as the fourth result, so the pass after it is
// the fifth and its row closes at 5/9. The run is not finished here, so the text stops after the
// last failure.
TEST(TerseReporter, FailureAfterThreePassesEndsTheRow) {
  CollectingConsole out;
  auto reporter = make_terse_reporter(RunOptions{}, out.console);
  RunDriver run(*reporter, 9, 4);
  for (const char* name : {"golden_cleanup_session_empty", "golden_deliver", "golden_list_empty"}) {
    run.run(test_record(name), TestOutcome::ok());
  }
  run.run(test_record("golden_setup"), TestOutcome::failed());
  run.run(test_record("golden_stop_all"), TestOutcome::ok());
  run.run(test_record("golden_unknown_cmd"), TestOutcome::failed());
  EXPECT_EQ(out.text,
            "\nrunning 9 tests\n"
            "... 3/9\n"
            "golden_setup --- FAILED\n"
            ". 5/9\n"
            "golden_unknown_cmd --- FAILED\n");
}

// 200 is 87 + 87 + 26. The last 26 characters get no mark, as the row is neither full nor cut by a
// failure; the line break that opens the summary ends it.
TEST(TerseReporter, ProgressMarksEvery87Characters) {
  CollectingConsole out;
  auto reporter = make_terse_reporter(RunOptions{}, out.console);
  RunDriver run(*reporter, 200, 4);
  for (int i = 0; i < 200; ++i) run.run(test_record("t"), TestOutcome::ok());
  run.finish(milliseconds(10));
  EXPECT_EQ(out.text, "\nrunning 200 tests\n" + std::string(87, '.') + " 87/200\n" +
                          std::string(87, '.') + " 174/200\n" + std::string(26, '.') +
                          "\ntest result: ok. 200 passed; 0 failed; 0 ignored; 0 measured; "
                          "0 filtered out; finished in 0.01s\n\n");
}

// Eight passes and one ignored test share the row. Nine characters do not fill it, so no mark
// appears, and each character carries its own colour.
TEST(TerseReporter, NineColouredPassesOnOneRow) {
  CollectingConsole out(/*colour=*/true);
  auto reporter = make_terse_reporter(RunOptions{}, out.console);
  RunDriver run(*reporter, 9, 4);
  for (int i = 0; i < 8; ++i) run.run(test_record("t"), TestOutcome::ok());
  run.run(ignored_record("u", std::nullopt), TestOutcome::ignored());
  run.finish(milliseconds(0));
  std::string row;
  for (int i = 0; i < 8; ++i) row += "<green>.</>";
  EXPECT_EQ(out.text, "\nrunning 9 tests\n" + row + "<yellow>i</>" +
                          "\ntest result: <green>ok</>. 8 passed; 0 failed; 1 ignored; "
                          "0 measured; 0 filtered out; finished in 0.00s\n\n");
}

TEST(TerseReporter, SingleIgnoredTestShowsItsMessage) {
  struct Case {
    std::optional<std::string> message;
    std::size_t total;
    bool shown;
  };
  // The first case meets every condition for the message line; the second lacks the message and
  // the third has a second test in the run.
  const Case cases[] = {
      {"needs bash", 1, true},
      {std::nullopt, 1, false},
      {"needs bash", 2, false},
  };
  for (const Case& c : cases) {
    CollectingConsole out;
    auto reporter = make_terse_reporter(RunOptions{}, out.console);
    RunDriver run(*reporter, c.total, 1);
    run.run(ignored_record("golden_deliver", c.message), TestOutcome::ignored());
    // Brings the results up to the announced total of two.
    if (c.total == 2) run.run(test_record("golden_setup"), TestOutcome::ok());
    run.finish(milliseconds(0));
    const std::string line = "test: golden_deliver, ignore_message: needs bash\n\n";
    // The size check comes first, since the subtraction would wrap around on a text shorter than
    // the line.
    const bool ends_with_line =
        out.text.size() >= line.size() &&
        out.text.compare(out.text.size() - line.size(), line.size(), line) == 0;
    EXPECT_EQ(ends_with_line, c.shown) << out.text;
  }
}

TEST(TerseReporter, ListingPrintsNamesOnly) {
  CollectingConsole out;
  auto reporter = make_terse_reporter(RunOptions{}, out.console);
  RunTally tally;
  reporter->discovery_start();
  reporter->test_discovered(test_record("golden_deliver"), "test");
  reporter->test_discovered(test_record("golden_setup"), "test");
  // Set so that a reporter printing counts would add "2 tests, 0 benchmarks" and fail the
  // comparison.
  tally.listed_tests = 2;
  reporter->discovery_finish(tally);
  EXPECT_EQ(out.text, "golden_deliver: test\ngolden_setup: test\n");
}

TEST(TerseReporter, ABenchmarkHasALineOpenWhileItRunsWithOneThread) {
  TestRecord speed = test_record("speed");
  // Marks the record as a benchmark. The body is not run: the figures are handed to test_result
  // below.
  speed.bench_entry = [](Bencher&) {};
  // With one thread the line opens at the start event and is completed by the result; with two
  // nothing shows until the result.
  for (const std::size_t threads : {1u, 2u}) {
    CollectingConsole out;
    auto reporter = make_terse_reporter(RunOptions{}, out.console);
    RunTally tally;
    tally.concurrency = threads;
    reporter->test_start(speed, tally);
    EXPECT_EQ(out.text, threads == 1 ? "test speed ... " : "") << threads;
    reporter->test_result(speed, TestOutcome::measured({1200, 30, std::nullopt}), std::nullopt, "",
                          tally);
    // The finished line is the same for both thread counts, and without a throughput value no
    // MiB/s figure follows the deviation.
    EXPECT_EQ(out.text, "test speed ... bench: median 1200 ns, deviation 30 ns\n") << threads;
  }
}

}  // namespace
}  // namespace runner
