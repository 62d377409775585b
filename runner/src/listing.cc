/*
 * Walks the selected tests without running them, announcing each as a test or a benchmark and
 * counting it for the closing event.
 */
#include "run.h"
#include "selection.h"

namespace runner {

platform::Result<void> list_tests(const RunOptions& options, std::vector<TestRecord> registry,
                                  const ReportTargets& targets) {
  // Asked after each reporter call, so the first error ends the listing. An unset callback counts
  // as no error.
  const auto report_error = [&]() -> std::optional<platform::Error> {
    return targets.report_error ? targets.report_error() : std::nullopt;
  };
  RunTally tally;
  targets.reporter.discovery_start();
  if (auto error = report_error()) return *error;
  for (const TestRecord& test : select_tests(options, std::move(registry))) {
    const std::string_view type_word = test.is_benchmark() ? "benchmark" : "test";
    if (targets.log_listed) {
      if (auto logged = targets.log_listed(type_word, test); !logged) return logged.error();
    }
    targets.reporter.test_discovered(test, type_word);
    if (auto error = report_error()) return *error;
    // An ignored benchmark is counted here and again in listed_ignored, so the counts overlap.
    ++(test.is_benchmark() ? tally.listed_benchmarks : tally.listed_tests);
    if (test.ignore) ++tally.listed_ignored;
  }
  targets.reporter.discovery_finish(tally);
  if (auto error = report_error()) return *error;
  return {};
}

}  // namespace runner
