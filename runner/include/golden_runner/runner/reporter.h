#pragma once

// The events of a run and the interface every report format implements.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "golden_runner/runner/large_text.h"
#include "golden_runner/runner/options.h"
#include "golden_runner/runner/test.h"

namespace runner {

using Duration = std::chrono::nanoseconds;

struct BenchFigures {
  std::uint64_t median_ns = 0;
  std::uint64_t deviation_ns = 0;
  std::optional<std::uint64_t> mib_per_second;
};

// A failed attempt of a test that may be tried again
// (TEST_RUNNER_REPEAT=until-pass:N).
struct FailedAttempt {
  bool timed_out = false;    // time_limit_failed rather than failed
  std::string failure_line;  // the first line of its failure, when known
  LargeText output;          // its captured bytes
  std::optional<std::chrono::nanoseconds> duration;
};

struct TestOutcome {
  enum class Kind { ok, failed, failed_with_message, ignored, bench, time_limit_failed };
  Kind kind = Kind::ok;
  std::string message;  // failed_with_message
  BenchFigures bench;   // bench
  // The first line of a failure's message (of a raised or returned failure
  // as well), for the result file's failure elements; empty when unknown.
  std::string failure_line;
  // With retries: the failed attempts before this result, in order, and how
  // many attempts the test had in all. A test that passed on a later attempt
  // is flaky (its outcome is ok, or failed_with_message when flaky tests
  // fail the run).
  std::vector<FailedAttempt> failed_attempts;
  std::size_t attempts_allowed = 1;
  bool flaky = false;

  static TestOutcome ok() { return {}; }
  static TestOutcome failed(std::string first_line = {}) {
    TestOutcome outcome = of(Kind::failed);
    outcome.failure_line = std::move(first_line);
    return outcome;
  }
  static TestOutcome failed_with(std::string text) {
    TestOutcome outcome = of(Kind::failed_with_message);
    outcome.message = std::move(text);
    return outcome;
  }
  static TestOutcome ignored() { return of(Kind::ignored); }
  static TestOutcome time_limit_failed() { return of(Kind::time_limit_failed); }
  static TestOutcome measured(BenchFigures figures) {
    TestOutcome outcome = of(Kind::bench);
    outcome.bench = figures;
    return outcome;
  }
  static TestOutcome of(Kind kind) {
    TestOutcome outcome;
    outcome.kind = kind;
    return outcome;
  }
  bool is_failure() const {
    return kind == Kind::failed || kind == Kind::failed_with_message ||
           kind == Kind::time_limit_failed;
  }
};

struct FinishedTest {
  std::size_t position = 0;  // in the run's list of tests
  TestOutcome outcome;
  std::optional<Duration> duration;  // only with timing
  LargeText output;                  // captured bytes
};

struct TestResultEntry {
  TestRecord record;
  LargeText output;
};

struct RunTally {
  std::size_t total = 0;
  std::size_t passed = 0;
  std::size_t failed = 0;
  std::size_t ignored = 0;
  std::size_t measured = 0;
  std::size_t filtered_out = 0;
  Duration elapsed{};
  std::vector<TestResultEntry> passes;
  std::vector<TestResultEntry> failures;
  std::vector<TestResultEntry> time_failures;
  std::vector<TestResultEntry> ignores;
  // The names of the tests that passed only on a retry, in arrival order.
  std::vector<std::string> flaky;
  // Listing counters.
  std::size_t listed_tests = 0;
  std::size_t listed_benchmarks = 0;
  std::size_t listed_ignored = 0;
  // How many tests may run at once (known from run_start on); the console
  // formats write a test line differently with one thread.
  std::size_t concurrency = 1;
};

// Counts one result into the tally: the counter of its outcome and, but for
// benchmarks, the list of its kind ("note: MESSAGE" is appended to the output
// of a failed_with_message).
void add_result(RunTally& tally, TestRecord record, const TestOutcome& outcome, LargeText output);

// How repeated rounds went (TEST_RUNNER_REPEAT=until-fail:N).
struct RoundsSummary {
  std::size_t rounds = 0;  // allowed
  std::size_t run = 0;     // started
  std::optional<std::size_t> failed_round;
};

class Console;

// The eight events of a listing or a run, called from the runner's thread
// only, one at a time. Reporters write through the Console, which records
// the first write error; the runner checks it after every event. No event
// gives anything back.
class Reporter {
 public:
  virtual ~Reporter() = default;

  virtual void discovery_start() = 0;
  virtual void test_discovered(const TestRecord& record, std::string_view type_word) = 0;
  virtual void discovery_finish(const RunTally& tally) = 0;
  virtual void run_start(std::size_t count, std::optional<std::uint64_t> seed) = 0;
  virtual void test_start(const TestRecord& record, const RunTally& tally) = 0;
  virtual void timeout_warning(const TestRecord& record) = 0;
  virtual void test_result(const TestRecord& record, const TestOutcome& outcome,
                           std::optional<Duration> duration, const LargeText& output,
                           const RunTally& tally) = 0;
  // After the last result. Reporters only observe: the run alone decides
  // whether it succeeded.
  virtual void run_finish(const RunTally& tally) = 0;

  // Only with repeated rounds: before each round's run_start, and once
  // after the last round's run_finish. Formats that show nothing of them
  // keep these.
  virtual void round_start(std::size_t /*round*/, std::size_t /*rounds*/) {}
  virtual void rounds_finish(const RoundsSummary& /*summary*/) {}
};

// The reporter for options.format (json and junit list like pretty does).
std::unique_ptr<Reporter> make_reporter(const RunOptions& options, Console& console);
std::unique_ptr<Reporter> make_pretty_reporter(const RunOptions& options, Console& console);
std::unique_ptr<Reporter> make_terse_reporter(const RunOptions& options, Console& console);
std::unique_ptr<Reporter> make_json_reporter(const RunOptions& options, Console& console);
std::unique_ptr<Reporter> make_junit_reporter(const RunOptions& options, Console& console);

}  // namespace runner
