// The pretty format: one line per test.

#include <memory>

#include <fmt/format.h>

#include "golden_runner/runner/console.h"
#include "golden_runner/runner/reporter.h"
#include "reporters/durations.h"
#include "reporters/summary.h"

namespace runner {
namespace {

using platform::Colour;

// Writes each event to the console as it comes and keeps nothing between calls except the options
// and the console. For one test, test_start and test_result must be given the same concurrency: at
// 1 the former writes the start of the line and the latter only the rest, otherwise the latter
// writes it all. If the two differed, the start would appear twice or not at all.
class PrettyReporter final : public Reporter {
 public:
  PrettyReporter(const RunOptions& options, Console& console)
      : options_(options), console_(console) {}

  void discovery_start() override {}

  void test_discovered(const TestRecord& record, std::string_view type_word) override {
    write_listed_test(console_, record, type_word);
  }

  void discovery_finish(const RunTally& tally) override { write_listing_counts(console_, tally); }

  void run_start(std::size_t count, std::optional<std::uint64_t> seed) override {
    write_run_header(console_, count, seed);
  }

  // With one thread the line stays open while the test runs.
  void test_start(const TestRecord& record, const RunTally& tally) override {
    if (tally.concurrency == 1) console_.write(test_line_start(record));
  }

  void timeout_warning(const TestRecord& record) override {
    write_timeout_warning(console_, record);
  }

  // The line (or, with one thread, its rest) is one piece: one write, so
  // that a reader of a pipe is woken once per test, not once per part.
  void test_result(const TestRecord& record, const TestOutcome& outcome,
                   std::optional<Duration> duration, const LargeText&,
                   const RunTally& tally) override {
    Piece line;
    if (tally.concurrency != 1) line.text = test_line_start(record);
    append_outcome(line, record, outcome);
    // Both must be there: append_duration reads the thresholds from options_.timing without
    // checking it again.
    if (options_.timing && duration) append_duration(line, record, *duration);
    line.text.push_back('\n');
    // Added after the line break, so that a note about retries stands on a line of its own, yet
    // still goes out in the same write.
    line.text += retry_line(record, outcome);
    console_.write(line);
  }

  void round_start(std::size_t round, std::size_t rounds) override {
    write_round_header(console_, round, rounds);
  }
  void rounds_finish(const RoundsSummary& summary) override {
    write_rounds_summary(console_, summary);
  }

  void run_finish(const RunTally& tally) override {
    write_run_summary(console_, tally, options_.show_output, ConsoleFormat::pretty);
  }

 private:
  void append_outcome(Piece& line, const TestRecord& record, const TestOutcome& outcome) {
    switch (outcome.kind) {
      case TestOutcome::Kind::ok:
        console_.append_coloured(line, "ok", Colour::Green);
        return;
      case TestOutcome::Kind::failed:
      // Both kinds read the same here; the message is not part of the test's line.
      case TestOutcome::Kind::failed_with_message:
        console_.append_coloured(line, "FAILED", Colour::Red);
        return;
      case TestOutcome::Kind::time_limit_failed:
        console_.append_coloured(line, "FAILED (time limit exceeded)", Colour::Red);
        return;
      case TestOutcome::Kind::ignored:
        // The reason comes from the record, not from the outcome.
        if (record.ignore_message) {
          console_.append_coloured(line, fmt::format("ignored, {}", *record.ignore_message),
                                   Colour::Yellow);
        } else {
          console_.append_coloured(line, "ignored", Colour::Yellow);
        }
        return;
      case TestOutcome::Kind::bench:
        console_.append_coloured(line, "bench", Colour::Cyan);
        // Only the word "bench" is coloured; the figures follow as plain text.
        line.text.append(fmt::format(": {}", format_bench_figures(outcome.bench)));
        return;
    }
  }

  // Slow durations in yellow, too slow ones in red.
  void append_duration(Piece& line, const TestRecord& record, Duration duration) {
    const std::string text = fmt::format(" <{}>", format_test_duration(duration));
    const TimeThreshold limits = options_.timing->limits_for(record.kind);
    // The higher limit is tested first, since a duration that reaches it has normally reached the
    // lower one too. Both limits are inclusive: with a warning at 500 ms, 499 ms stays plain and
    // 500 ms is yellow.
    if (duration >= limits.critical) {
      console_.append_coloured(line, text, Colour::Red);
    } else if (duration >= limits.warn) {
      console_.append_coloured(line, text, Colour::Yellow);
    } else {
      line.text.append(text);
    }
  }

  RunOptions options_;
  // Held by reference, unlike the options, which are copied: the console must outlive the
  // reporter.
  Console& console_;
};

}  // namespace

std::unique_ptr<Reporter> make_pretty_reporter(const RunOptions& options, Console& console) {
  return std::make_unique<PrettyReporter>(options, console);
}

}  // namespace runner
