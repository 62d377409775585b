#include "run.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include <fmt/format.h>

#include "capture.h"
#include "golden_runner/runner/settings.h"
#include "live_runs.h"
#include "outcome_rules.h"
#include "scheduler.h"
#include "selection.h"
#include "shuffle.h"
#include "test_execution.h"

namespace runner {
namespace {

using Clock = std::chrono::steady_clock;

// The first write error of the report, as the error that ends the run.
std::optional<RunError> report_error(const ReportTargets& targets) {
  if (!targets.report_error) return std::nullopt;
  if (auto error = targets.report_error()) return RunError(std::move(*error));
  return std::nullopt;
}

// One run of the selected tests: the scheduler runs them, the outcome rules
// say what each result means, and the run reports every event, keeps the
// tally and decides the verdict.
class Run final : private ScheduleListener {
 public:
  Run(const RunOptions& options, std::vector<TestRecord> tests, const ReportTargets& targets,
      const RunSeams& seams, std::size_t filtered_out)
      : options_(options),
        tests_(std::move(tests)),
        targets_(targets),
        seams_(seams),
        rules_(options, tests_.size()),
        scheduler_(settings_, seams, live_, *this) {
    if (options.run_benchmarks) set_benchmarks_apart();
    tally_.filtered_out = filtered_out;
    tally_.total = tests_.size() + benchmarks_.size();
    // Most tests pass: room for them at once, rather than moving every
    // entry each time the list doubles.
    tally_.passes.reserve(tests_.size());
    settings_.capture = !options.no_capture;
    settings_.timing = options.timing;
    settings_.measure_durations = targets.wants_durations;
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  RunResult<bool> perform() {
    const auto start = Clock::now();
    std::optional<std::uint64_t> seed = options_.shuffle_seed;
    if (!seed && options_.shuffle) seed = seams_.clock_seed();
    targets_.reporter.run_start(tally_.total, seed);
    if (auto error = report_error(targets_)) return *error;

    tally_.concurrency = resolve_concurrency(options_, seams_);
    scheduler_.set_concurrency(tally_.concurrency, tests_.size());
    if (seed) shuffle_tests(tests_, *seed);

    if (auto result = run_all(); !result) return result.error();
    if (auto result = run_benchmarks(); !result) return result.error();
    // Interrupted: no summary; runner_main reports the interrupt.
    if (live_->interrupted()) return false;

    tally_.elapsed = std::chrono::duration_cast<Duration>(Clock::now() - start);
    targets_.reporter.run_finish(tally_);
    if (auto error = report_error(targets_)) return *error;
    return OutcomeRules::succeeded(tally_);
  }

 private:
  RunResult<void> run_all() {
    std::size_t next = 0;
    while (next < tests_.size() || !scheduler_.idle()) {
      while (scheduler_.has_room() && next < tests_.size() && !live_->interrupted()) {
        if (auto started = start(next++); !started) return started;
      }
      auto finished = scheduler_.next();
      if (!finished) return finished.error();
      if (!finished.value()) return {};  // interrupted
      if (auto handled = handle(std::move(*finished.value())); !handled) return handled;
      if (stopped_early_) break;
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

  // The benchmarks, measured one after another, unless fail-fast or an
  // interrupt ended the run.
  RunResult<void> run_benchmarks() {
    if (benchmarks_.empty() || stopped_early_ || live_->interrupted()) return {};
    tests_ = std::move(benchmarks_);
    settings_.measure_benchmarks = true;
    rules_.measure_benchmarks();
    scheduler_.set_concurrency(1, tests_.size());
    return run_all();
  }

  // `again` for another attempt of a test that failed.
  RunResult<void> start(std::size_t position, bool again = false) {
    const TestRecord& record = tests_[position];
    rules_.attempt_started(position);
    return scheduler_.start(position, record, rules_.runs(record), again);
  }

  // A finished test: another attempt in the slot it just left (no second
  // test_start), or its result reported; after a failure, fail-fast starts
  // nothing more.
  RunResult<void> handle(FinishedTest finished) {
    if (rules_.may_try_again(finished, live_->interrupted())) {
      const std::size_t position = finished.position;
      rules_.keep_failed_attempt(std::move(finished));
      return start(position, /*again=*/true);
    }
    rules_.settle_attempts(finished);
    stopped_early_ = rules_.ends_run(finished.outcome);
    return report(std::move(finished));
  }

  // The log line, the result event, then the tally.
  RunResult<void> report(FinishedTest finished) {
    const TestRecord& record = tests_[finished.position];
    if (targets_.log_result) {
      const auto shown = options_.timing ? finished.duration : std::nullopt;
      if (auto logged = targets_.log_result(record, finished.outcome, shown); !logged) {
        return RunError(logged.error());
      }
    }
    targets_.reporter.test_result(record, finished.outcome, finished.duration, finished.output,
                                  tally_);
    if (auto error = report_error(targets_)) return *error;
    // Nothing reads a finished test's record again: the tally takes it.
    add_result(tally_, std::move(tests_[finished.position]), finished.outcome,
               std::move(finished.output));
    return {};
  }

  std::optional<RunError> starting(std::size_t position) override {
    targets_.reporter.test_start(tests_[position], tally_);
    return report_error(targets_);
  }
  std::optional<RunError> overdue(std::size_t position) override {
    targets_.reporter.timeout_warning(tests_[position]);
    return report_error(targets_);
  }

  const RunOptions& options_;
  std::vector<TestRecord> tests_;  // the benchmarks once the tests are done
  std::vector<TestRecord> benchmarks_;
  bool stopped_early_ = false;
  const ReportTargets& targets_;
  const RunSeams& seams_;
  ExecutionSettings settings_;
  RunTally tally_;
  OutcomeRules rules_;
  std::shared_ptr<LiveRuns> live_ =
      seams_.live_runs ? seams_.live_runs : std::make_shared<LiveRuns>();
  // Last: its end joins the tests still running (after fail-fast or an I/O
  // error) while everything they use is still there.
  Scheduler scheduler_;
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
  RoundsSummary summary;
  summary.rounds = options.repeat->count;
  for (std::size_t round = 1; round <= summary.rounds; ++round) {
    targets.reporter.round_start(round, summary.rounds);
    if (auto error = report_error(targets)) return *error;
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
  if (auto error = report_error(targets)) return *error;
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
