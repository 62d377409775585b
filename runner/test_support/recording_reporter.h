/*
 * Turns the calls of a run into strings in call order, so that a test can compare whole sequences,
 * and keeps each result's outcome, duration and output beside them for closer checks. The vectors
 * and the tally have no lock, so they belong to the thread that makes the calls until the run is
 * over. The warning count is atomic so that a test body can watch it meanwhile.
 */
#pragma once

// A Reporter for tests of the run loop: it records every event as a line.

#include <atomic>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "golden_runner/runner/reporter.h"

namespace runner::test_support {

inline std::string_view outcome_word(TestOutcome::Kind kind) {
  switch (kind) {
    case TestOutcome::Kind::ok:
      return "ok";
    case TestOutcome::Kind::failed:
      return "failed";
    case TestOutcome::Kind::failed_with_message:
      return "failed_with_message";
    case TestOutcome::Kind::ignored:
      return "ignored";
    case TestOutcome::Kind::bench:
      return "bench";
    case TestOutcome::Kind::time_limit_failed:
      return "time_limit_failed";
  }
  // Reached only by a value outside the enumerators; without a default case, compilers can warn
  // when a new kind lacks a word.
  return "?";
}

struct RecordedResult {
  std::string name;
  TestOutcome outcome;
  std::optional<Duration> duration;
  std::string output;
};

class RecordingReporter final : public Reporter {
 public:
  std::vector<std::string> events;
  std::vector<RecordedResult> results;
  // Overwritten by discovery_finish and again by run_finish, so the later call wins.
  RunTally final_tally;
  std::atomic<int> warnings{0};  // read by test bodies on other threads

  void discovery_start() override { events.push_back("discovery_start"); }
  void test_discovered(const TestRecord& record, std::string_view type_word) override {
    events.push_back(fmt::format("discovered {} {}", record.name, type_word));
  }
  void discovery_finish(const RunTally& tally) override {
    final_tally = tally;
    events.push_back("discovery_finish");
  }
  void run_start(std::size_t count, std::optional<std::uint64_t> seed) override {
    // Seven tests with seed 42 give "run_start 7 seed 42", without a seed "run_start 7".
    events.push_back(seed ? fmt::format("run_start {} seed {}", count, *seed)
                          : fmt::format("run_start {}", count));
  }
  void test_start(const TestRecord& record, const RunTally&) override {
    events.push_back("start " + record.name);
  }
  void timeout_warning(const TestRecord& record) override {
    events.push_back("warning " + record.name);
    // Counted after the line is recorded, so a thread that sees the count rise knows the event is
    // already in.
    ++warnings;
  }
  void test_result(const TestRecord& record, const TestOutcome& outcome,
                   std::optional<Duration> duration, const LargeText& output,
                   const RunTally&) override {
    events.push_back(fmt::format("result {} {}", record.name, outcome_word(outcome.kind)));
    results.push_back({record.name, outcome, duration, output.str()});
  }
  void run_finish(const RunTally& tally) override {
    final_tally = tally;
    events.push_back("run_finish");
  }
  void round_start(std::size_t round, std::size_t rounds) override {
    events.push_back(fmt::format("round {} of {}", round, rounds));
  }
  void rounds_finish(const RoundsSummary& summary) override {
    // Stopping at a failure in round 2 of 5 reads "rounds_finish 2 of 5, failed 2".
    events.push_back(summary.failed_round
                         ? fmt::format("rounds_finish {} of {}, failed {}", summary.run,
                                       summary.rounds, *summary.failed_round)
                         : fmt::format("rounds_finish {} of {}", summary.run, summary.rounds));
  }

  // Finds the first result of that name, even if later rounds added more, or null. The pointer
  // goes into `results`, so another test_result call may invalidate it.
  const RecordedResult* result_of(std::string_view name) const {
    for (const auto& result : results) {
      if (result.name == name) return &result;
    }
    return nullptr;
  }
};

}  // namespace runner::test_support
