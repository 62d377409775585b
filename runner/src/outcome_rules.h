#pragma once

// What a finished test means for its run: whether it ran at all, another
// attempt after a failure (TEST_RUNNER_REPEAT=until-pass:N), the failed
// attempts and flakiness its result carries, whether it ends the run
// (fail-fast), and at the end whether the run succeeded. Threads, the
// queue and the deadlines are the scheduler's.

#include <cstddef>
#include <map>
#include <vector>

#include "golden_runner/runner/options.h"
#include "golden_runner/runner/reporter.h"
#include "golden_runner/runner/test.h"

namespace runner {

class OutcomeRules {
 public:
  // For a run of `tests` tests under `options`, which outlive the rules.
  OutcomeRules(const RunOptions& options, std::size_t tests);

  // The benchmarks are measured now (--bench): they run, and never twice.
  void measure_benchmarks();

  // Whether the test's body runs; else its outcome is ignored.
  bool runs(const TestRecord& record) const;
  // An attempt of the test at `position` starts.
  void attempt_started(std::size_t position);
  // Whether the failed test gets another attempt: it has attempts left and
  // the run goes on (`interrupted` false).
  bool may_try_again(const FinishedTest& finished, bool interrupted) const;
  // Keeps a failed attempt until the test's last attempt is reported.
  void keep_failed_attempt(FinishedTest finished);
  // The last attempt's outcome takes the failed ones before it; one that
  // passed after a failure is flaky, and fails the run when asked.
  void settle_attempts(FinishedTest& finished);
  // Whether nothing more starts after this outcome (fail-fast).
  bool ends_run(const TestOutcome& outcome) const;
  // Whether a run that ended with `tally` succeeded: no test failed.
  static bool succeeded(const RunTally& tally) { return tally.failed == 0; }

 private:
  const RunOptions& options_;
  bool measuring_benchmarks_ = false;
  bool retrying_ = false;
  // With retries: the attempts started of each test, and the failed ones
  // kept until its last attempt is reported.
  std::vector<std::size_t> attempts_;
  std::map<std::size_t, std::vector<FailedAttempt>> failed_attempts_;
};

}  // namespace runner
