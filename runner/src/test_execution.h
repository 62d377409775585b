#pragma once

// One test, run on the calling thread: the part of a run that happens on
// the test's own thread.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "capture.h"
#include "golden_runner/runner/options.h"
#include "golden_runner/runner/reporter.h"
#include "golden_runner/runner/test.h"

namespace runner {

struct ExecutionSettings {
  bool capture = true;
  std::optional<TimingOptions> timing;
  // Every test's duration is measured, with timing or without (a result
  // file records them); reporters show it only with timing.
  bool measure_durations = false;
  // Benchmarks are measured (--bench) rather than run once.
  bool measure_benchmarks = false;
};

// How the entry ended.
struct EntryEnding {
  enum class Kind { returned, returned_failure, raised };
  Kind kind = Kind::returned;
  // Of a returned failure; of a raised one only when the record expects a
  // text in it, else its first line (a raised failure's message is already
  // in the captured output).
  std::string message;
};

// The outcome for an entry's ending, by the record's expects_failure.
TestOutcome outcome_for(const ExpectsFailure& expects, const EntryEnding& ending);

// Captures the test's output into `sink` (made by the caller, so that the
// test's thread allocates nothing of its own; null: no capture), calls the
// entry, determines the outcome and hands the FinishedTest (its position;
// the runner holds the record) to `deliver`; then runs the after-result
// handlers the test registered. Returns whether one of those raised a
// failure.
bool execute_test(std::size_t position, const TestRecord& record, const ExecutionSettings& settings,
                  const std::shared_ptr<capture::Sink>& sink,
                  const std::function<void(FinishedTest)>& deliver);

}  // namespace runner
