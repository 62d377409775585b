#pragma once

// Running tests on threads: one named thread per test, at most the
// concurrency at once, each result handed back to the runner's thread, and
// the warning deadlines of tests that run long. What a result means
// (another attempt, fail-fast, the verdict) is the outcome rules' and the
// run's, never the scheduler's.

#include <chrono>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include "finished_queue.h"
#include "golden_runner/runner/reporter.h"
#include "golden_runner/runner/test.h"
#include "live_runs.h"
#include "run.h"
#include "running_tests.h"
#include "test_execution.h"

namespace runner {

// What the scheduler tells the run, on the runner's thread; an error it
// gives back ends the run.
class ScheduleListener {
 public:
  virtual ~ScheduleListener() = default;
  // The test at `position` is about to start (not for another attempt).
  virtual std::optional<RunError> starting(std::size_t position) = 0;
  // The test at `position` has run past its warning deadline: once per
  // test, and only with more than one thread.
  virtual std::optional<RunError> overdue(std::size_t position) = 0;
};

class Scheduler {
 public:
  // `settings` and `listener` outlive the scheduler, and so does every
  // record handed to start().
  Scheduler(const ExecutionSettings& settings, const RunSeams& seams,
            std::shared_ptr<LiveRuns> live, ScheduleListener& listener);
  // Tests still running stay unreported, but their tool runs are ended
  // first, so that joining them (which removes their homes) does not wait
  // on a tool.
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // How many tests may run at once, of the `tests` still to start; set
  // while no test runs.
  void set_concurrency(std::size_t concurrency, std::size_t tests);
  bool has_room() const { return running_.size() < concurrency_; }
  bool idle() const { return running_.empty(); }

  // Starts the test at `position`: on a thread of its own, or on this one
  // when a thread limit is reached; `runs` false gives it the ignored
  // outcome at once, with no thread. `again` for another attempt of a test
  // that failed: the listener is not told, and its warning still counts
  // from its first attempt. Once interrupted, nothing starts.
  RunResult<void> start(std::size_t position, const TestRecord& record, bool runs, bool again);

  // The next finished test, its thread joined; nothing once interrupted.
  // At one thread the result comes through the join alone; with more,
  // through the queue, whose wait also ends at the earliest deadline.
  RunResult<std::optional<FinishedTest>> next();

 private:
  using Clock = FinishedQueue::Clock;

  bool through_queue() const { return concurrency_ > 1; }
  void run_on_its_thread(RunningTest& test);
  RunResult<std::optional<std::size_t>> wait_for_result();
  std::optional<RunError> warn_about_overdue_tests(std::size_t just_finished);

  const ExecutionSettings& settings_;
  const RunSeams& seams_;
  std::shared_ptr<LiveRuns> live_;
  ScheduleListener& listener_;
  std::size_t concurrency_ = 1;
  // Shared with the interrupt watcher, which may wake it after the run.
  std::shared_ptr<FinishedQueue> queue_ = std::make_shared<FinishedQueue>();
  std::deque<std::pair<Clock::time_point, std::size_t>> deadlines_;
  // Last: its end joins the threads still running (after fail-fast or an
  // I/O error) while everything they use is still there.
  RunningTests running_;
};

}  // namespace runner
