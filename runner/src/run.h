#pragma once

// The run loop: selection, order, scheduling, the tally and the events.
// runner_main builds its collaborators; tests drive it with fakes. Errors
// are values here, never raised failures: runner_main turns them into the
// process's exits.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "golden_runner/platform/result.h"
#include "golden_runner/platform/thread.h"
#include "golden_runner/runner/options.h"
#include "golden_runner/runner/reporter.h"
#include "golden_runner/runner/test.h"
#include "live_runs.h"

namespace runner {

// Where a run's events go.
struct ReportTargets {
  Reporter& reporter;
  // The first write error of the report, if any; checked after every event.
  std::function<std::optional<platform::Error>()> report_error;
  // The log file's line for a result; empty without a log file.
  std::function<platform::Result<void>(const TestRecord&, const TestOutcome&,
                                       std::optional<Duration>)>
      log_result;
  // The log file's line for a listed test; empty without a log file.
  std::function<platform::Result<void>(std::string_view type_word, const TestRecord&)> log_listed;
  // The reporter records every test's duration (the result file does), so
  // durations are measured without timing too; the console formats and the
  // log show them with timing only.
  bool wants_durations = false;
};

// The runner cannot go on: a thread refused for another reason than a
// thread limit. runner_main raises the
// message as a failure (the failure hook reports it) and exits with 101.
struct RunStopped {
  std::string message;
};

// The run was refused before it began: runner_main writes the message as
// an error line ("error: {}\n") and exits with 101. So far only an empty
// selection with TEST_RUNNER_FAIL_IF_EMPTY set.
struct RunRefused {
  std::string message;
};

// Why a run ended before its summary: a write of the report or the log
// failed (an I/O error), or the runner stopped or refused.
using RunError = std::variant<platform::Error, RunStopped, RunRefused>;
template <class T>
using RunResult = platform::Result<T, RunError>;

using ThreadStarter =
    std::function<platform::Result<platform::Thread>(std::string name, std::function<void()> body)>;

// What a run takes from its surroundings; tests replace these.
struct RunSeams {
  // How long a test may run before its timeout_warning.
  std::chrono::nanoseconds warning_interval = std::chrono::seconds(60);
  ThreadStarter start_thread = &platform::start_thread;
  std::function<std::optional<std::size_t>()> available_parallelism =
      &platform::available_parallelism;
  // The tests that are running and their tool runs; shared with whoever
  // may interrupt the run. A fresh one when empty.
  std::shared_ptr<LiveRuns> live_runs;
  // A shuffle's seed when none is given.
  std::function<std::uint64_t()> clock_seed = [] {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    // The low 64 bits of the nanoseconds since the Unix epoch.
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count());
  };
};

// How many tests run at once: test_threads (the option or the setting),
// else the CPUs available to the process, else 1.
std::size_t resolve_concurrency(const RunOptions& options, const RunSeams& seams);

// Selects and runs the tests of `registry`, in rounds or with retries when
// options.repeat asks. Gives whether every selected test passed or was
// ignored (in every round), or the error that ended the run early.
RunResult<bool> run_tests(const RunOptions& options, std::vector<TestRecord> registry,
                          const ReportTargets& targets, const RunSeams& seams = {});

// Lists the tests that selection keeps.
platform::Result<void> list_tests(const RunOptions& options, std::vector<TestRecord> registry,
                                  const ReportTargets& targets);

}  // namespace runner
