#pragma once

// Report text that the console formats share: the run header, the results
// blocks and summary line, the listing, and the parts of a test line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "golden_runner/runner/console.h"
#include "golden_runner/runner/reporter.h"

namespace runner {

enum class ConsoleFormat { pretty, terse };

// "\nrunning 9 tests\n", with " (shuffle seed: N)" before the line break
// when there is a seed.
void write_run_header(Console& console, std::size_t count, std::optional<std::uint64_t> seed);

// "NAME: TYPE\n".
void write_listed_test(Console& console, const TestRecord& record, std::string_view type_word);
// After a listing: an empty line when anything was listed, then
// "9 tests, 0 benchmarks\n".
void write_listing_counts(Console& console, const RunTally& tally);

// "test NAME has been running for over 60 seconds\n".
void write_timeout_warning(Console& console, const TestRecord& record);

// "test NAME ... ", or "test NAME - MODE ... " for a test that is not ignored
// and has a mode.
std::string test_line_start(const TestRecord& record);

// The figures of a benchmark result, as the report and the log file show them.
std::string format_bench_figures(const BenchFigures& figures);

// A titled list of tests: the captured output of those that wrote any, then
// their names in byte order.
void write_results_block(Console& console, std::string_view title,
                         const std::vector<TestResultEntry>& entries);

// With retries, the line that follows a retried test's line:
// "flaky: NAME passed on attempt 2 of 3; attempt 1 failed: FIRST LINE\n", or
// "retried: NAME failed all 3 attempts\n"; empty for a test that had one.
std::string retry_line(const TestRecord& record, const TestOutcome& outcome);

// With rounds: "\nround 2 of 10\n" before a round's report, and after the
// last one "rounds: all 10 passed\n\n" or "rounds: round 3 of 10 failed,
// after 2 that passed\n\n".
void write_round_header(Console& console, std::size_t round, std::size_t rounds);
void write_rounds_summary(Console& console, const RoundsSummary& summary);

// Everything after the last result: the results blocks and the
// "test result: ..." line, then, after a run with flaky tests,
// "1 flaky test (passed on a retry): NAME\n\n".
void write_run_summary(Console& console, const RunTally& tally, bool show_output,
                       ConsoleFormat format);

}  // namespace runner
