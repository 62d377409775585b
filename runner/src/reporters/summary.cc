/*
 * Builds the text that console formats have in common and writes it to a Console, or returns it as
 * a string where the caller has more to do with it. No state is kept between calls: the counts,
 * lists and flags come from the arguments. At the end of a run, write_run_summary prints the
 * results blocks through write_results_block, then the verdict line, then notes on an ignored or
 * flaky test. Captured output and failure lines pass through a lossy UTF-8 step on their way to
 * the console.
 */
#include "reporters/summary.h"

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "golden_runner/runner/text.h"
#include "reporters/durations.h"
#include "writers/text_sink.h"

namespace runner {
namespace {

std::string_view plural(std::size_t count, std::string_view one, std::string_view many) {
  return count == 1 ? one : many;
}

// The mode shown in a test line, if the test has one.
std::optional<std::string_view> test_mode(const TestRecord& record) {
  // The first match wins: a record with both must_not_compile and build_only set shows "compile
  // fail".
  if (record.must_not_compile) return "compile fail";
  if (record.build_only) return "compile";
  if (record.expects_failure.mode != ExpectsFailure::Mode::no) return "should fail";
  return std::nullopt;
}

}  // namespace

void write_run_header(Console& console, std::size_t count, std::optional<std::uint64_t> seed) {
  std::string header = fmt::format("\nrunning {} {}", count, plural(count, "test", "tests"));
  if (seed) header += fmt::format(" (shuffle seed: {})", *seed);
  header += '\n';
  console.write(header);
}

void write_listed_test(Console& console, const TestRecord& record, std::string_view type_word) {
  console.write(fmt::format("{}: {}\n", record.name, type_word));
}

void write_listing_counts(Console& console, const RunTally& tally) {
  // An empty listing gives just "0 tests, 0 benchmarks", without the line break before it.
  if (tally.listed_tests + tally.listed_benchmarks != 0) console.write("\n");
  console.write(fmt::format("{} {}, {} {}\n", tally.listed_tests,
                            plural(tally.listed_tests, "test", "tests"), tally.listed_benchmarks,
                            plural(tally.listed_benchmarks, "benchmark", "benchmarks")));
}

void write_timeout_warning(Console& console, const TestRecord& record) {
  // The 60 equals the default warning_interval in RunSeams but is not read from it, so a change to
  // that default needs a change here too.
  console.write(fmt::format("test {} has been running for over {} seconds\n", record.name, 60));
}

std::string test_line_start(const TestRecord& record) {
  // Written for every test: plain appends, with room for the outcome that
  // the caller adds to the same line.
  std::string line;
  // The longest fixed part is "test " (5), " - " (3), "compile fail" (12) and " ... " (5), 25
  // bytes in all, which leaves 39 of the 64 for the outcome.
  line.reserve(record.name.size() + 64);
  line.append("test ").append(record.name);
  if (!record.ignore) {
    if (const auto mode = test_mode(record)) line.append(" - ").append(*mode);
  }
  line.append(" ... ");
  return line;
}

std::string format_bench_figures(const BenchFigures& figures) {
  std::string text =
      fmt::format("median {} ns, deviation {} ns", figures.median_ns, figures.deviation_ns);
  if (figures.mib_per_second) text += fmt::format(", {} MiB/s", *figures.mib_per_second);
  return text;
}

void write_results_block(Console& console, std::string_view title,
                         const std::vector<TestResultEntry>& entries) {
  // Written twice, above the outputs and above the names. When no entry has output the two follow
  // each other directly: "\nfailures:\n\nfailures:\n".
  const std::string title_line = fmt::format("\n{}:\n", title);
  console.write(title_line);

  const bool any_output = std::any_of(entries.begin(), entries.end(),
                                      [](const TestResultEntry& e) { return !e.output.empty(); });
  if (any_output) {
    console.write("\n");
    for (const TestResultEntry& entry : entries) {
      if (entry.output.empty()) continue;
      // In pieces: a captured output may be large, and valid UTF-8 (the
      // usual case) is written as it is, without a copy.
      console.write(fmt::format("---- {} stdout ----\n", entry.record.name));
      write_lossy(entry.output, [&console](std::string_view piece) { console.write(piece); });
      // Added whatever the output ends with, so output that closes its own last line is followed
      // by an empty one.
      console.write("\n");
    }
  }

  console.write(title_line);
  // Sorting these views leaves the entries where they are, so the outputs above keep the tally's
  // order while the names are sorted. The views point into the entries, which must stay unchanged
  // until the list is built.
  std::vector<std::string_view> names;
  names.reserve(entries.size());
  for (const TestResultEntry& entry : entries) names.push_back(entry.record.name);
  // std::string_view compares as unsigned bytes (char_traits<char>).
  std::sort(names.begin(), names.end());
  std::string list;
  for (std::string_view name : names) list += fmt::format("    {}\n", name);
  console.write(list);
}

void write_run_summary(Console& console, const RunTally& tally, bool show_output,
                       ConsoleFormat format) {
  if (show_output) write_results_block(console, "successes", tally.passes);
  if (tally.failed != 0) {
    // Terse writes one block from tally.failures, even if that list is empty. The other format
    // skips empty lists and gives tally.time_failures a block with its own title.
    if (format == ConsoleFormat::terse) {
      write_results_block(console, "failures", tally.failures);
    } else {
      if (!tally.failures.empty()) write_results_block(console, "failures", tally.failures);
      if (!tally.time_failures.empty()) {
        write_results_block(console, "failures (time limit exceeded)", tally.time_failures);
      }
    }
  }

  console.write("\ntest result: ");
  // The failure count alone decides the word, so a run of no tests also ends with "ok".
  if (tally.failed == 0) {
    console.write_coloured("ok", platform::Colour::Green);
  } else {
    console.write_coloured("FAILED", platform::Colour::Red);
  }
  console.write(fmt::format(
      ". {} passed; {} failed; {} ignored; {} measured; {} filtered out; finished in {}\n\n",
      tally.passed, tally.failed, tally.ignored, tally.measured, tally.filtered_out,
      format_run_duration(tally.elapsed)));

  // A terse row shows an ignored test only as "i", so its message appears here when it was the
  // whole run. The size check must come before front(), which needs a list that is not empty.
  if (format == ConsoleFormat::terse && tally.total == 1 && tally.ignores.size() == 1 &&
      tally.ignores.front().record.ignore_message) {
    const TestRecord& record = tally.ignores.front().record;
    console.write(
        fmt::format("test: {}, ignore_message: {}\n\n", record.name, *record.ignore_message));
  }
  if (!tally.flaky.empty()) {
    console.write(fmt::format("{} flaky {} (passed on a retry): {}\n\n", tally.flaky.size(),
                              plural(tally.flaky.size(), "test", "tests"),
                              fmt::join(tally.flaky, ", ")));
  }
}

std::string retry_line(const TestRecord& record, const TestOutcome& outcome) {
  if (outcome.failed_attempts.empty()) return {};
  // The list holds the attempts before the final one, hence the 1: one entry with three attempts
  // allowed gives "passed on attempt 2 of 3".
  const std::size_t attempts = outcome.failed_attempts.size() + 1;
  if (!outcome.flaky) {
    return fmt::format("retried: {} failed all {} attempts\n", record.name, attempts);
  }
  std::string line = fmt::format("flaky: {} passed on attempt {} of {}", record.name, attempts,
                                 outcome.attempts_allowed);
  // Only the first attempt is explained, however many failed. A timeout takes precedence over a
  // failure line, and with neither the line ends after the attempt counts.
  const FailedAttempt& first = outcome.failed_attempts.front();
  if (first.timed_out) {
    line += "; attempt 1 exceeded its time limit";
  } else if (!first.failure_line.empty()) {
    line += fmt::format("; attempt 1 failed: {}", utf8_lossy(first.failure_line));
  }
  line += '\n';
  return line;
}

void write_round_header(Console& console, std::size_t round, std::size_t rounds) {
  console.write(fmt::format("\nround {} of {}\n", round, rounds));
}

void write_rounds_summary(Console& console, const RoundsSummary& summary) {
  if (summary.failed_round) {
    // Rounds count from 1 and the first failure ends them, so the rounds before it passed; a
    // failure in round 1 reads "after 0 that passed".
    console.write(fmt::format("rounds: round {} of {} failed, after {} that passed\n\n",
                              *summary.failed_round, summary.rounds, *summary.failed_round - 1));
  } else {
    console.write(fmt::format("rounds: all {} passed\n\n", summary.run));
  }
}

}  // namespace runner
