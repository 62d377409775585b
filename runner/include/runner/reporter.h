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

#include "runner/options.h"
#include "runner/test.h"

namespace runner {

using Duration = std::chrono::nanoseconds;

struct BenchFigures {
  std::uint64_t median_ns = 0;
  std::uint64_t deviation_ns = 0;
  std::optional<std::uint64_t> mib_per_second;
};

struct TestOutcome {
  enum class Kind { ok, failed, failed_with_message, ignored, bench, time_limit_failed };
  Kind kind = Kind::ok;
  std::string message;  // failed_with_message
  BenchFigures bench;   // bench

  static TestOutcome ok() { return {}; }
  static TestOutcome failed() { return {Kind::failed, {}, {}}; }
  static TestOutcome failed_with(std::string text) { return {Kind::failed_with_message, std::move(text), {}}; }
  static TestOutcome ignored() { return {Kind::ignored, {}, {}}; }
  static TestOutcome time_limit_failed() { return {Kind::time_limit_failed, {}, {}}; }
  static TestOutcome measured(BenchFigures figures) { return {Kind::bench, {}, figures}; }
  bool is_failure() const {
    return kind == Kind::failed || kind == Kind::failed_with_message ||
           kind == Kind::time_limit_failed;
  }
};

struct FinishedTest {
  std::size_t position = 0;  // in the run's list of tests
  TestOutcome outcome;
  std::optional<Duration> duration;  // only with timing
  std::string output;                // captured bytes
};

struct TestResultEntry {
  TestRecord record;
  std::string output;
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
void add_result(RunTally& tally, TestRecord record, const TestOutcome& outcome,
                std::string output);

class Console;

// The eight events of a listing or a run, called from the runner's thread
// only, one at a time. Reporters write through the Console, which records
// the first write error; the runner checks it after every event.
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
                           std::optional<Duration> duration, std::string_view output,
                           const RunTally& tally) = 0;
  // Whether the run succeeded (no failures).
  virtual bool run_finish(const RunTally& tally) = 0;
};

// The reporter for options.format (json and junit list like pretty does).
std::unique_ptr<Reporter> make_reporter(const RunOptions& options, Console& console);
std::unique_ptr<Reporter> make_pretty_reporter(const RunOptions& options, Console& console);
std::unique_ptr<Reporter> make_terse_reporter(const RunOptions& options, Console& console);
std::unique_ptr<Reporter> make_json_reporter(const RunOptions& options, Console& console);
std::unique_ptr<Reporter> make_junit_reporter(const RunOptions& options, Console& console);

}  // namespace runner
