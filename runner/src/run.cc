#include "run.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <map>
#include <memory>

#include <fmt/format.h>

#include "capture.h"
#include "finished_queue.h"
#include "golden_runner/runner/number_reader.h"
#include "golden_runner/runner/settings.h"
#include "golden_runner/runner/text.h"
#include "live_runs.h"
#include "selection.h"
#include "shuffle.h"
#include "test_execution.h"

namespace runner {
namespace {

using Clock = FinishedQueue::Clock;

// A started test whose result has not been handled yet. Everything the
// test's thread needs is made here on the runner's thread, so that a test
// that does nothing allocates nothing on its own.
struct RunningTest {
  std::size_t position = 0;
  platform::Thread thread;              // empty when the test ran on the runner's thread
  std::shared_ptr<capture::Sink> sink;  // null without capture
  // Written by the test's thread before it hands over the position, read
  // after the queue gives it: the queue's lock orders the two.
  FinishedTest finished;
  // Written by the test's thread before it ends, read after the join.
  bool raised_after_result = false;
  // What ends the test's tool runs early (fail-fast, an interrupt, ...).
  std::optional<platform::RunStop> stop;
};

// Tests still running when the run ends early (fail-fast, an I/O error)
// finish unobserved, but the run waits for them: the process exits right
// after, and a test cut short there would leave its home behind.
class RunningTests {
 public:
  RunningTests() = default;
  RunningTests(const RunningTests&) = delete;
  RunningTests& operator=(const RunningTests&) = delete;
  ~RunningTests() {
    for (auto& [position, test] : tests_) test.thread.join();
  }

  // A place for the test at `position` that stays put until finish().
  RunningTest& add(std::size_t position) {
    RunningTest& test = tests_[position];
    test.position = position;
    return test;
  }
  bool contains(std::size_t position) const { return tests_.contains(position); }
  std::size_t size() const { return tests_.size(); }
  bool empty() const { return tests_.empty(); }
  // Joins the test's thread, then forgets the test; gives its result, a
  // failure raised after an ok result counted in.
  FinishedTest finish(std::size_t position) {
    const auto found = tests_.find(position);
    RunningTest& test = found->second;
    test.thread.join();
    FinishedTest finished = std::move(test.finished);
    if (test.raised_after_result && finished.outcome.kind == TestOutcome::Kind::ok) {
      finished.outcome = TestOutcome::failed_with("panicked after reporting success");
    }
    tests_.erase(found);
    return finished;
  }

 private:
  std::map<std::size_t, RunningTest> tests_;
};

class Run {
 public:
  Run(const RunOptions& options, std::vector<TestRecord> tests, const ReportTargets& targets,
      const RunSeams& seams, std::size_t filtered_out)
      : options_(options), tests_(std::move(tests)), targets_(targets), seams_(seams) {
    if (options.run_benchmarks) set_benchmarks_apart();
    tally_.filtered_out = filtered_out;
    tally_.total = tests_.size() + benchmarks_.size();
    // Most tests pass: room for them at once, rather than moving every
    // entry each time the list doubles.
    tally_.passes.reserve(tests_.size());
    settings_.capture = !options.no_capture;
    settings_.timing = options.timing;
    settings_.measure_durations = targets.wants_durations;
    if (retrying()) attempts_.assign(tests_.size(), 0);
    live_->set_waker([queue = queue_] { queue->wake(); });
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // Tests still running when the run ends early (fail-fast, an I/O error,
  // an interrupt) stay unreported, but their tool runs are ended first, so
  // that joining them (which removes their homes) does not wait on a tool.
  ~Run() {
    if (!running_.empty()) live_->end_all("the run is ending early");
  }

  RunResult<bool> perform() {
    const auto start = Clock::now();
    std::optional<std::uint64_t> seed = options_.shuffle_seed;
    if (!seed && options_.shuffle) seed = seams_.clock_seed();
    targets_.reporter.run_start(tally_.total, seed);
    if (auto error = report_error()) return *error;

    concurrency_ = resolve_concurrency(options_, seams_);
    tally_.concurrency = concurrency_;
    queue_->reserve(std::min(concurrency_, tests_.size()));
    if (seed) shuffle_tests(tests_, *seed);

    if (auto result = run_all(); !result) return result.error();
    if (!live_->interrupted()) {
      if (auto result = run_benchmarks(); !result) return result.error();
    }
    // Interrupted: no summary; runner_main reports the interrupt.
    if (live_->interrupted()) return false;

    tally_.elapsed = std::chrono::duration_cast<Duration>(Clock::now() - start);
    targets_.reporter.run_finish(tally_);
    if (auto error = report_error()) return *error;
    // The verdict is the run's alone: reporters only observe.
    return tally_.failed == 0;
  }

 private:
  std::optional<RunError> report_error() const {
    if (!targets_.report_error) return std::nullopt;
    if (auto error = targets_.report_error()) return RunError(std::move(*error));
    return std::nullopt;
  }

  RunResult<void> run_all() {
    std::size_t next = 0;
    while (next < tests_.size() || !running_.empty()) {
      while (running_.size() < concurrency_ && next < tests_.size() && !live_->interrupted()) {
        if (auto started = start(next++); !started) return started;
      }
      auto waited = wait_for_result();
      if (!waited) return waited.error();
      if (!waited.value()) return {};  // interrupted
      FinishedTest finished = running_.finish(*waited.value());
      live_->remove(finished.position);
      if (may_try_again(finished)) {
        const std::size_t position = finished.position;
        keep_failed_attempt(std::move(finished));
        // In the slot it just left; no second test_start.
        if (auto started = start(position, /*again=*/true); !started) return started;
        continue;
      }
      if (retrying()) settle_attempts(finished.outcome, finished.position);
      const bool failed = finished.outcome.is_failure();
      if (auto handled = handle(std::move(finished)); !handled) return handled;
      if (failed && options_.fail_fast) {
        stopped_early_ = true;
        break;
      }
    }
    return {};
  }

  // With --bench, benchmarks run after the tests; otherwise they are tests
  // that run their body once.
  void set_benchmarks_apart() {
    const auto first = std::stable_partition(
        tests_.begin(), tests_.end(), [](const TestRecord& test) { return !test.is_benchmark(); });
    benchmarks_.assign(std::make_move_iterator(first), std::make_move_iterator(tests_.end()));
    tests_.erase(first, tests_.end());
  }

  // The benchmarks, measured one after another, unless fail-fast ended the
  // run.
  RunResult<void> run_benchmarks() {
    if (benchmarks_.empty() || stopped_early_) return {};
    tests_ = std::move(benchmarks_);
    concurrency_ = 1;
    settings_.measure_benchmarks = true;
    return run_all();
  }

  // Retries under TEST_RUNNER_REPEAT=until-pass:N (never of benchmarks
  // being measured).
  bool retrying() const {
    return options_.repeat && options_.repeat->mode == Repeat::Mode::until_pass &&
           !settings_.measure_benchmarks;
  }

  // A failed test gets another attempt while it has attempts left and the
  // run goes on.
  bool may_try_again(const FinishedTest& finished) const {
    return retrying() && finished.outcome.is_failure() &&
           attempts_[finished.position] < options_.repeat->count && !live_->interrupted();
  }

  void keep_failed_attempt(FinishedTest finished) {
    const TestOutcome& outcome = finished.outcome;
    FailedAttempt attempt;
    attempt.timed_out = outcome.kind == TestOutcome::Kind::time_limit_failed;
    attempt.failure_line = outcome.kind == TestOutcome::Kind::failed_with_message
                               ? first_line(outcome.message)
                               : outcome.failure_line;
    attempt.output = std::move(finished.output);
    attempt.duration = finished.duration;
    failed_attempts_[finished.position].push_back(std::move(attempt));
  }

  // The last attempt's outcome takes the failed ones before it; one that
  // passed after a failure is flaky, and fails the run when asked.
  void settle_attempts(TestOutcome& outcome, std::size_t position) {
    outcome.attempts_allowed = options_.repeat->count;
    const auto found = failed_attempts_.find(position);
    if (found == failed_attempts_.end()) return;
    outcome.failed_attempts = std::move(found->second);
    failed_attempts_.erase(found);
    if (outcome.kind != TestOutcome::Kind::ok) return;
    outcome.flaky = true;
    if (options_.flaky_fails) {
      outcome.kind = TestOutcome::Kind::failed_with_message;
      outcome.message = fmt::format("flaky: passed on attempt {} of {} ({}=fail)",
                                    outcome.failed_attempts.size() + 1, outcome.attempts_allowed,
                                    settings::kFlaky);
    }
  }

  // Starts the test at `position`; `again` for another attempt of a test
  // that failed, which the reporter is not told of.
  RunResult<void> start(std::size_t position, bool again = false) {
    const TestRecord& record = tests_[position];
    const bool runs = (options_.run_tests || settings_.measure_benchmarks) && !record.ignore;
    std::optional<platform::RunStop> stop;
    if (runs) {
      // An interrupt that came since the loop looked: the test never starts
      // (nor its report line).
      stop = live_->add(position, record.name);
      if (!stop) return {};
    }
    if (!again) {
      targets_.reporter.test_start(record, tally_);
      if (auto error = report_error()) {
        live_->remove(position);
        return *error;
      }
    }
    if (retrying()) ++attempts_[position];

    RunningTest& test = running_.add(position);
    if (!runs) {
      test.finished = FinishedTest{position, TestOutcome::ignored(), std::nullopt, {}};
      queue_->push(position);
      return {};
    }

#ifndef GOLDEN_VESK_BENCH_WITHOUT_QUIET_TEST_THREADS
    if (settings_.capture) test.sink = std::make_shared<capture::Sink>();
#endif
    test.stop = std::move(stop);
    // Two pointers: small enough for std::function to hold without
    // allocating. The run and the slot outlive the thread (finish() and
    // ~RunningTests join it first).
    auto body = [this, slot = &test] {
#ifdef GOLDEN_VESK_BENCH_WITHOUT_QUIET_TEST_THREADS
      // A benchmark's build without the machinery: the test's thread makes
      // its capture buffer, so it sets up the allocator's per-thread cache.
      if (settings_.capture) slot->sink = std::make_shared<capture::Sink>();
#endif
      const RunStopScope stop_scope(*slot->stop);
      slot->raised_after_result = execute_test(slot->position, tests_[slot->position], settings_,
                                               slot->sink, [this, slot](FinishedTest finished) {
                                                 slot->finished = std::move(finished);
                                                 queue_->push(slot->position);
                                               });
      // Its home is gone: an interrupt need not wait for it any more.
      live_->settle(slot->position);
    };
    auto thread = seams_.start_thread(record.name, body);
    if (thread) {
      test.thread = std::move(thread.value());
      // A test's warning counts from its first attempt.
      if (concurrency_ > 1 && !again) {
        deadlines_.push_back({Clock::now() + seams_.warning_interval, position});
      }
    } else if (thread.error().kind() == platform::ErrorKind::WouldBlock) {
      // A thread limit is reached: run the test here instead.
      body();
    } else {
      live_->remove(position);
      return RunError(
          RunStopped{fmt::format("failed to spawn thread to run test: {}", thread.error().text())});
    }
    return {};
  }

  // Waits for the next result; nothing when interrupted. While deadlines
  // are pending, the wait ends at the earliest one too; every wait that
  // ends sends the warnings due.
  RunResult<std::optional<std::size_t>> wait_for_result() {
    while (true) {
      if (live_->interrupted()) return std::optional<std::size_t>();
      // Deadlines of tests that have finished are dropped from the front,
      // so that the queue holds about as many as run at once.
      while (!deadlines_.empty() && !running_.contains(deadlines_.front().second)) {
        deadlines_.pop_front();
      }
      if (deadlines_.empty()) return queue_->pop();
      auto finished = queue_->pop_until(deadlines_.front().first);
      // tests_.size() stands for "none": an optional here trips GCC's
      // maybe-uninitialized warning in optimised builds.
      const std::size_t finished_position = finished.value_or(tests_.size());
      if (auto error = warn_about_overdue_tests(finished_position)) return *error;
      if (finished_position != tests_.size()) return std::optional<std::size_t>(finished_position);
    }
  }

  // Sends timeout_warning once for every test whose deadline passed and
  // that is still running (the one that just finished is not).
  std::optional<RunError> warn_about_overdue_tests(std::size_t just_finished) {
    const auto now = Clock::now();
    while (!deadlines_.empty() && deadlines_.front().first <= now) {
      const std::size_t position = deadlines_.front().second;
      deadlines_.pop_front();
      if (!running_.contains(position) || position == just_finished) continue;
      targets_.reporter.timeout_warning(tests_[position]);
      if (auto error = report_error()) return error;
    }
    return std::nullopt;
  }

  RunResult<void> handle(FinishedTest finished) {
    const TestRecord& record = tests_[finished.position];
    if (targets_.log_result) {
      const auto shown = options_.timing ? finished.duration : std::nullopt;
      if (auto logged = targets_.log_result(record, finished.outcome, shown); !logged) {
        return RunError(logged.error());
      }
    }
    targets_.reporter.test_result(record, finished.outcome, finished.duration, finished.output,
                                  tally_);
    if (auto error = report_error()) return *error;
    // Nothing reads a finished test's record again: the tally takes it.
    add_result(tally_, std::move(tests_[finished.position]), finished.outcome,
               std::move(finished.output));
    return {};
  }

  const RunOptions& options_;
  std::vector<TestRecord> tests_;  // the benchmarks once the tests are done
  std::vector<TestRecord> benchmarks_;
  bool stopped_early_ = false;
  const ReportTargets& targets_;
  const RunSeams& seams_;
  ExecutionSettings settings_;
  std::size_t concurrency_ = 1;
  RunTally tally_;
  // Shared with the interrupt watcher, which may wake it after the run.
  std::shared_ptr<FinishedQueue> queue_ = std::make_shared<FinishedQueue>();
  std::shared_ptr<LiveRuns> live_ =
      seams_.live_runs ? seams_.live_runs : std::make_shared<LiveRuns>();
  std::deque<std::pair<Clock::time_point, std::size_t>> deadlines_;
  // With retries: the attempts started of each test, and the failed ones
  // kept until its last attempt is reported.
  std::vector<std::size_t> attempts_;
  std::map<std::size_t, std::vector<FailedAttempt>> failed_attempts_;
  // Last: its end joins the threads still running (after fail-fast or an
  // I/O error) while everything they use is still there.
  RunningTests running_;
};

}  // namespace

std::size_t resolve_concurrency(const RunOptions& options, const RunSeams& seams) {
  if (options.test_threads) return *options.test_threads;
  if (seams.available_parallelism) {
    if (const auto count = seams.available_parallelism(); count && *count > 0) return *count;
  }
  return 1;
}

namespace {

// TEST_RUNNER_REPEAT=until-fail:N: whole runs of the selection, each
// reported in full, until one fails or N have passed.
RunResult<bool> run_rounds(const RunOptions& options, const std::vector<TestRecord>& selected,
                           const ReportTargets& targets, RunSeams seams, std::size_t filtered_out) {
  // One registry of running tests for every round, so that an interrupt
  // reaches whichever round is running.
  if (!seams.live_runs) seams.live_runs = std::make_shared<LiveRuns>();
  const auto report_error = [&]() -> std::optional<RunError> {
    if (!targets.report_error) return std::nullopt;
    if (auto error = targets.report_error()) return RunError(std::move(*error));
    return std::nullopt;
  };
  RoundsSummary summary;
  summary.rounds = options.repeat->count;
  for (std::size_t round = 1; round <= summary.rounds; ++round) {
    targets.reporter.round_start(round, summary.rounds);
    if (auto error = report_error()) return *error;
    summary.run = round;
    auto passed = Run(options, selected, targets, seams, filtered_out).perform();
    if (!passed) return passed;
    if (seams.live_runs->interrupted()) return false;
    if (!passed.value()) {
      summary.failed_round = round;
      break;
    }
  }
  targets.reporter.rounds_finish(summary);
  if (auto error = report_error()) return *error;
  return !summary.failed_round;
}

}  // namespace

RunResult<bool> run_tests(const RunOptions& options, std::vector<TestRecord> registry,
                          const ReportTargets& targets, const RunSeams& seams) {
  if (!options.no_capture) capture::install();
  const std::size_t registered = registry.size();
  std::vector<TestRecord> selected = select_tests(options, std::move(registry));
  // Before sharding: one shard of a selection may well be empty.
  if (options.fail_if_empty && selected.empty()) {
    return RunError(
        RunRefused{fmt::format("the run selects no test, and {} is set", settings::kFailIfEmpty)});
  }
  if (options.shard) selected = keep_shard(*options.shard, std::move(selected));
  const std::size_t filtered_out = registered - selected.size();
  if (options.repeat && options.repeat->mode == Repeat::Mode::until_fail) {
    return run_rounds(options, selected, targets, seams, filtered_out);
  }
  return Run(options, std::move(selected), targets, seams, filtered_out).perform();
}

}  // namespace runner
