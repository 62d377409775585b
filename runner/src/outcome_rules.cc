/*
 * Counts the attempts of each test while failures are retried, and works out from them what the
 * last outcome says. For one test the order is attempt_started, may_try_again once it has
 * finished, then keep_failed_attempt if it is retried or settle_attempts if not. The counters and
 * kept attempts have no lock, so calls must not overlap.
 */
#include "outcome_rules.h"

#include <utility>

#include <fmt/format.h>

#include "golden_runner/runner/settings.h"
#include "golden_runner/runner/text.h"

namespace runner {

OutcomeRules::OutcomeRules(const RunOptions& options, std::size_t tests)
    : options_(options),
      retrying_(options.repeat && options.repeat->mode == Repeat::Mode::until_pass) {
  // Without until_pass the vector stays empty, so it may be indexed only after checking
  // `retrying_`.
  if (retrying_) attempts_.assign(tests, 0);
}

void OutcomeRules::measure_benchmarks() {
  measuring_benchmarks_ = true;
  // A benchmark being measured is never tried again.
  retrying_ = false;
}

bool OutcomeRules::runs(const TestRecord& record) const {
  return (options_.run_tests || measuring_benchmarks_) && !record.ignore;
}

void OutcomeRules::attempt_started(std::size_t position) {
  if (retrying_) ++attempts_[position];
}

// `retrying_` is tested first because it guards both the vector and `options_.repeat`. With a
// count of 3, the third start makes the counter 3, and 3 < 3 refuses a fourth.
bool OutcomeRules::may_try_again(const FinishedTest& finished, bool interrupted) const {
  return retrying_ && finished.outcome.is_failure() &&
         attempts_[finished.position] < options_.repeat->count && !interrupted;
}

void OutcomeRules::keep_failed_attempt(FinishedTest finished) {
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

// With a count of 3, two kept failures and then a pass read "passed on attempt 3 of 3".
void OutcomeRules::settle_attempts(FinishedTest& finished) {
  if (!retrying_) return;
  TestOutcome& outcome = finished.outcome;
  outcome.attempts_allowed = options_.repeat->count;
  const auto found = failed_attempts_.find(finished.position);
  if (found == failed_attempts_.end()) return;
  outcome.failed_attempts = std::move(found->second);
  failed_attempts_.erase(found);
  if (outcome.kind != TestOutcome::Kind::ok) return;
  outcome.flaky = true;
  if (options_.flaky_fails) {
    outcome.kind = TestOutcome::Kind::failed_with_message;
    outcome.message =
        fmt::format("flaky: passed on attempt {} of {} ({}=fail)",
                    outcome.failed_attempts.size() + 1, outcome.attempts_allowed, settings::kFlaky);
  }
}

bool OutcomeRules::ends_run(const TestOutcome& outcome) const {
  return options_.fail_fast && outcome.is_failure();
}

}  // namespace runner
