#pragma once

// Test support for the report formats: a console that collects text, a
// fixed run that exercises every outcome, and approved-copy comparison.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runner/console.h"
#include "test_support/approved.h"
#include "test_support/collecting_console.h"
#include "runner/reporter.h"

namespace runner::testing {

inline TestRecord record(std::string name, TestKind kind = TestKind::integration) {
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
  TestRecord r = record(std::move(name));
  r.ignore = true;
  r.ignore_message = std::move(message);
  return r;
}

using std::chrono::milliseconds;
using std::chrono::microseconds;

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
      {record("golden_alpha"), TestOutcome::ok(), microseconds(1500), "passing noise\n"},
      {record("golden_broken"), TestOutcome::failed(), milliseconds(2000), awkward_output},
      {ignored_record("ignored_plain", std::nullopt), TestOutcome::ignored(), std::nullopt, ""},
      {ignored_record("ignored_reason", "waits for \"fix\"\tsoon"), TestOutcome::ignored(),
       std::nullopt, ""},
      {record("golden_slow"), TestOutcome::time_limit_failed(), milliseconds(1250), "late\n"},
      {record("module::inner::unit_case", TestKind::unit),
       TestOutcome::failed_with("<&\"'>\nsecond line"), microseconds(100), "note text\n"},
      {record("top_case", TestKind::unit), TestOutcome::ok(), milliseconds(60000), ""},
      {record(" Guide - example (line 3) ", TestKind::documentation), TestOutcome::ok(),
       std::nullopt, ""},
      {record("plain_unknown", TestKind::unknown), TestOutcome::ok(), std::nullopt, "x\n"},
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
// (every start first, a timeout warning for the second test); returns
// what run_finish returned.
inline bool play_run(Reporter& reporter, const std::vector<SampleResult>& results,
                     const RunTally& final_tally,
                     std::optional<std::uint64_t> seed = std::nullopt) {
  RunTally tally;
  reporter.run_start(results.size(), seed);
  for (const SampleResult& result : results) reporter.test_start(result.record, tally);
  if (results.size() > 1) reporter.timeout_warning(results[1].record);
  for (const SampleResult& result : results) {
    reporter.test_result(result.record, result.outcome, result.duration, result.output, tally);
  }
  return reporter.run_finish(final_tally);
}

}  // namespace runner::testing
