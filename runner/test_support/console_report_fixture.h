#pragma once

// Test support for the console formats: text collected from a Console,
// records, a tally kept the way the runner keeps it, and approved copies.

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "runner/console.h"
#include "test_support/approved.h"
#include "test_support/collecting_console.h"
#include "runner/reporter.h"

namespace runner::console_testing {

using testing::CollectingConsole;
using testing::marker_colours;

inline TestRecord make_record(std::string name) {
  TestRecord record;
  record.name = std::move(name);
  record.kind = TestKind::integration;
  return record;
}

inline TestRecord make_ignored(std::string name, std::optional<std::string> message) {
  TestRecord record = make_record(std::move(name));
  record.ignore = true;
  record.ignore_message = std::move(message);
  return record;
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

  bool finish(Duration elapsed, std::size_t filtered_out = 0) {
    tally_.elapsed = elapsed;
    tally_.filtered_out = filtered_out;
    return reporter_.run_finish(tally_);
  }

  RunTally& tally() { return tally_; }

 private:
  Reporter& reporter_;
  RunTally tally_;
};

using testing::expect_approved;


// Captured output as a failing test leaves it, with bytes that are not UTF-8.
inline const std::string kFailureOutput =
    "\nthread 'golden_setup' (4242) panicked at tests/golden_vesk/cases.cc:200:5:\n"
    "bad bytes: \xff\xfe end\n";

// One run with every outcome, seven tests at four threads with seed 42, as
// the approved copies of both console formats show it. Gives run_finish's
// answer.
inline bool play_every_outcome(Reporter& reporter) {
  using std::chrono::milliseconds;
  RunDriver run(reporter, 7, 4, 42);
  run.run(make_record("golden_list_empty"), TestOutcome::ok(), "", milliseconds(125));
  run.run(make_record("golden_setup"), TestOutcome::failed(), kFailureOutput, milliseconds(300));
  run.run(make_record("golden_deliver"), TestOutcome::failed_with("panicked after reporting success"));
  run.run(make_record("golden_stop_all"), TestOutcome::time_limit_failed(), "", milliseconds(1500));
  run.run(make_ignored("golden_unknown_cmd", std::nullopt), TestOutcome::ignored());
  run.run(make_ignored("golden_deliver_no_target", "needs bash"), TestOutcome::ignored());
  run.run(make_record("golden_stop_nonexistent"), TestOutcome::ok(), "hello from the test\n",
          milliseconds(750));
  return run.finish(milliseconds(840), 2);
}

}  // namespace runner::console_testing
