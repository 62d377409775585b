/*
 * Checks the exact text of the pretty format, piece by piece for headers, listings, rounds,
 * durations and warnings, and against approved copies for longer runs. Whole runs go through a
 * RunDriver, while tests of a single line call the reporter directly. Those set the tally's
 * concurrency to 2, because with 1 test_result would leave out the "test NAME ... " that
 * test_start is then expected to have written. Consoles made with colour show it as tags such as
 * <green>ok</>.
 */
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "golden_runner/runner/console.h"
#include "golden_runner/runner/reporter.h"
#include "test_support/report_fixture.h"

namespace runner {
namespace {

using namespace test_support;
using std::chrono::milliseconds;

TEST(PrettyReporter, RunWithSeveralThreadsColourAndTiming) {
  expect_every_outcome_approved(&make_pretty_reporter, "pretty_run_threads.txt");
}

TEST(PrettyReporter, OneThreadKeepsTheLineOpenWhileTheTestRuns) {
  CollectingConsole out;
  auto reporter = make_pretty_reporter(RunOptions{}, out.console);

  // Five tests, the number of records passed below, on one thread.
  RunDriver run(*reporter, 5, 1);
  run.start(test_record("golden_list_empty"));
  // Looked at between start and result: the line has its beginning but no line break yet.
  EXPECT_EQ(out.text, "\nrunning 5 tests\ntest golden_list_empty ... ");
  run.result(test_record("golden_list_empty"), TestOutcome::ok());

  // Failed without captured output: named under failures, no stdout part.
  run.run(test_record("golden_setup"), TestOutcome::failed());
  run.run(ignored_record("golden_deliver", "needs bash"), TestOutcome::ignored());
  TestRecord compile_fail = test_record("doc_example");
  compile_fail.must_not_compile = true;
  run.run(compile_fail, TestOutcome::ok());
  TestRecord should_fail = test_record("rejects_bad_input");
  should_fail.expects_failure.mode = ExpectsFailure::Mode::yes;
  run.run(should_fail, TestOutcome::ok());
  run.finish(milliseconds(0));

  expect_approved("pretty_run_one_thread.txt", out.text);
}

// A line after the test line of each retried test; flaky tests counted
// after the summary.
TEST(PrettyReporter, RetriedTestsAreNamedAfterTheirLinesAndFlakyOnesCountedApart) {
  expect_approved("pretty_retries.txt", retried_run_text(&make_pretty_reporter));
}

TEST(PrettyReporter, RoundsAreHeadedAndTheFailingOneNamed) {
  CollectingConsole out;
  auto reporter = make_pretty_reporter(RunOptions{}, out.console);
  reporter->round_start(2, 10);
  EXPECT_EQ(out.text, "\nround 2 of 10\n");
  // Emptied so that each expected text is that of one call alone.
  out.text.clear();
  // Ten rounds asked for, three run, the third failed: the two before it are the ones reported as
  // passed.
  reporter->rounds_finish(RoundsSummary{10, 3, 3});
  EXPECT_EQ(out.text, "rounds: round 3 of 10 failed, after 2 that passed\n\n");
  out.text.clear();
  // Without a failing round the summary speaks of all ten.
  reporter->rounds_finish(RoundsSummary{10, 10, std::nullopt});
  EXPECT_EQ(out.text, "rounds: all 10 passed\n\n");
}

TEST(PrettyReporter, SuccessfulRunShowsOutputOfPassesOnlyWithShowOutput) {
  for (const bool show_output : {false, true}) {
    RunOptions options;
    options.show_output = show_output;
    CollectingConsole out;
    auto reporter = make_pretty_reporter(options, out.console);
    RunDriver run(*reporter, 2, 2);
    // Run in the reverse of name order on purpose of the comparison below: the test lines keep the
    // order of the run, while the list of successes is sorted by name.
    run.run(test_record("b_quiet"), TestOutcome::ok());
    run.run(test_record("a_talks"), TestOutcome::ok(), "said something\n");
    run.finish(milliseconds(1234));

    // The 1234 ms given to finish are shown in seconds with two decimals, 1.23.
    const std::string summary =
        "\ntest result: ok. 2 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
        "finished in 1.23s\n\n";
    // Only a_talks has a stdout part, as b_quiet captured nothing, but both are named in the list
    // at the end.
    const std::string successes =
        "\nsuccesses:\n\n---- a_talks stdout ----\nsaid something\n\n"
        "\nsuccesses:\n    a_talks\n    b_quiet\n";
    const std::string lines = "\nrunning 2 tests\ntest b_quiet ... ok\ntest a_talks ... ok\n";
    EXPECT_EQ(out.text, lines + (show_output ? successes : "") + summary)
        << "show_output " << show_output;
  }
}

TEST(PrettyReporter, RunHeaderCountsAndSeed) {
  struct Case {
    std::size_t count;
    std::optional<std::uint64_t> seed;
    std::string header;
  };
  // Only a count of 1 takes the singular; 0 is plural. The seed is the largest 64-bit unsigned
  // value, which would come out wrong if it passed through a signed or narrower type.
  const Case cases[] = {
      {0, std::nullopt, "\nrunning 0 tests\n"},
      {1, std::nullopt, "\nrunning 1 test\n"},
      {9, std::nullopt, "\nrunning 9 tests\n"},
      {9, 18446744073709551615u, "\nrunning 9 tests (shuffle seed: 18446744073709551615)\n"},
  };
  for (const Case& c : cases) {
    CollectingConsole out;
    make_pretty_reporter(RunOptions{}, out.console)->run_start(c.count, c.seed);
    EXPECT_EQ(out.text, c.header);
  }
}

TEST(PrettyReporter, DurationColourFollowsTheKindsThresholds) {
  struct Case {
    TestKind kind;
    milliseconds duration;
    std::string shown;
  };
  // The values lie at the edges of the default thresholds: 500 and 1000 ms for integration tests,
  // 50 and 100 ms for unit tests. A duration equal to a threshold already takes its colour, and
  // the space before the "<" is inside the coloured part.
  const Case cases[] = {
      {TestKind::integration, milliseconds(499), " <0.499s>"},
      {TestKind::integration, milliseconds(500), "<yellow> <0.500s></>"},
      {TestKind::integration, milliseconds(1000), "<red> <1.000s></>"},
      {TestKind::unit, milliseconds(50), "<yellow> <0.050s></>"},
      {TestKind::unit, milliseconds(100), "<red> <0.100s></>"},
      {TestKind::unknown, milliseconds(59999), " <59.999s>"},
      {TestKind::unknown, milliseconds(120000), "<red> <120.000s></>"},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.timing = TimingOptions{};
    CollectingConsole out(/*colour=*/true);
    auto reporter = make_pretty_reporter(options, out.console);
    TestRecord record = test_record("t");
    record.kind = c.kind;
    RunTally tally;
    tally.concurrency = 2;
    reporter->test_result(record, TestOutcome::ok(), c.duration, "", tally);
    EXPECT_EQ(out.text, "test t ... <green>ok</>" + c.shown + "\n");
  }
}

// The reporter is handed a duration but its options have no timing, so the duration must not show.
TEST(PrettyReporter, NoDurationWithoutTiming) {
  CollectingConsole out;
  auto reporter = make_pretty_reporter(RunOptions{}, out.console);
  RunTally tally;
  tally.concurrency = 2;
  reporter->test_result(test_record("t"), TestOutcome::ok(), milliseconds(5), "", tally);
  EXPECT_EQ(out.text, "test t ... ok\n");
}

TEST(PrettyReporter, ListingEndsWithTheCounts) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> listed;  // name, type word
    std::string expected;
  };
  // The blank line before the counts belongs to a listing that named something; the empty one
  // starts with the counts at once.
  const Case cases[] = {
      {{}, "0 tests, 0 benchmarks\n"},
      {{{"golden_deliver", "test"}, {"speed", "benchmark"}},
       "golden_deliver: test\nspeed: benchmark\n\n1 test, 1 benchmark\n"},
      {{{"a", "test"}, {"b", "test"}}, "a: test\nb: test\n\n2 tests, 0 benchmarks\n"},
  };
  for (const Case& c : cases) {
    CollectingConsole out;
    auto reporter = make_pretty_reporter(RunOptions{}, out.console);
    RunTally tally;
    reporter->discovery_start();
    for (const auto& [name, type_word] : c.listed) {
      reporter->test_discovered(test_record(name), type_word);
      // The conditional picks which counter to increment. The reporter prints the counts it finds
      // in the tally, so they have to be kept here.
      ++(type_word == "test" ? tally.listed_tests : tally.listed_benchmarks);
    }
    reporter->discovery_finish(tally);
    EXPECT_EQ(out.text, c.expected);
  }
}

TEST(PrettyReporter, BenchLine) {
  CollectingConsole out(/*colour=*/true);
  auto reporter = make_pretty_reporter(RunOptions{}, out.console);
  TestOutcome bench;
  bench.kind = TestOutcome::Kind::bench;
  // In the order in which they are shown: median, deviation, throughput.
  bench.bench = BenchFigures{1200, 30, 512};
  RunTally tally;
  tally.concurrency = 2;
  reporter->test_result(test_record("speed"), bench, std::nullopt, "", tally);
  EXPECT_EQ(out.text,
            "test speed ... <cyan>bench</>: median 1200 ns, deviation 30 ns, 512 MiB/s\n");
}

// The warning is a complete line and needs no run to have been started.
TEST(PrettyReporter, TimeoutWarning) {
  CollectingConsole out;
  make_pretty_reporter(RunOptions{}, out.console)->timeout_warning(test_record("golden_setup"));
  EXPECT_EQ(out.text, "test golden_setup has been running for over 60 seconds\n");
}

}  // namespace
}  // namespace runner
