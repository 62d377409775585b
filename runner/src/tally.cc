/*
 * Files a finished test in the run's tally: its outcome kind picks the counter to raise and the
 * list that takes over the record and output. A flaky test is also listed by name, whatever its
 * kind.
 */
#include <fmt/format.h>

#include "golden_runner/runner/reporter.h"

namespace runner {
namespace {

// A flaky test that fails the run shows why its attempts failed where its
// failure is shown, ahead of its last attempt's output.
LargeText failed_attempts_text(const TestOutcome& outcome) {
  LargeText text;
  for (std::size_t i = 0; i < outcome.failed_attempts.size(); ++i) {
    const FailedAttempt& attempt = outcome.failed_attempts[i];
    text.append(fmt::format("---- attempt {} of {} {} ----\n", i + 1, outcome.attempts_allowed,
                            attempt.timed_out ? "exceeded its time limit" : "failed"));
    text.append_text(attempt.output);
    // The next heading must start on its own line; an attempt without output adds no blank line,
    // as its heading already ended in one.
    if (!text.ends_with('\n')) text.append("\n");
  }
  return text;
}

}  // namespace

void add_result(RunTally& tally, TestRecord record, const TestOutcome& outcome, LargeText output) {
  // The name is copied before the next statement moves the record away.
  if (outcome.flaky) tally.flaky.push_back(record.name);
  TestResultEntry entry{std::move(record), std::move(output)};
  switch (outcome.kind) {
    case TestOutcome::Kind::ok:
      ++tally.passed;
      tally.passes.push_back(std::move(entry));
      break;
    case TestOutcome::Kind::failed:
      ++tally.failed;
      tally.failures.push_back(std::move(entry));
      break;
    case TestOutcome::Kind::failed_with_message:
      ++tally.failed;
      // The earlier attempts go in front of the last output, and the note is appended after both.
      if (outcome.flaky) entry.output = failed_attempts_text(outcome).append_text(entry.output);
      entry.output.append(fmt::format("note: {}", outcome.message));
      tally.failures.push_back(std::move(entry));
      break;
    case TestOutcome::Kind::time_limit_failed:
      ++tally.failed;
      tally.time_failures.push_back(std::move(entry));
      break;
    case TestOutcome::Kind::ignored:
      ++tally.ignored;
      tally.ignores.push_back(std::move(entry));
      break;
    case TestOutcome::Kind::bench:
      // A benchmark is only counted; its entry is dropped.
      ++tally.measured;
      break;
  }
}

}  // namespace runner
