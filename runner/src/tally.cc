#include <fmt/format.h>

#include "golden_runner/runner/reporter.h"

namespace runner {

void add_result(RunTally& tally, TestRecord record, const TestOutcome& outcome,
                std::string output) {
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
      entry.output += fmt::format("note: {}", outcome.message);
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
      ++tally.measured;
      break;
  }
}

}  // namespace runner
