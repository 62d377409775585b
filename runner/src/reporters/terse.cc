// The terse format: one character per test, rows of at most 87.

#include <memory>

#include <fmt/format.h>

#include "golden_runner/runner/console.h"
#include "golden_runner/runner/reporter.h"
#include "reporters/summary.h"

namespace runner {
namespace {

using platform::Colour;

// A row closes when column_ % 88 is 87, so on its 87th character. The mark then sets column_ back
// to 0, and the 88th value is not reached.
constexpr std::size_t kRowPeriod = 88;
constexpr std::size_t kRowLength = 87;

// Keeps one row of result characters open across calls and closes it when it is full or a failure
// needs its own line. run_start must come before the first result, because the progress marks
// print total_.
class TerseReporter final : public Reporter {
 public:
  TerseReporter(const RunOptions& options, Console& console)
      : show_output_(options.show_output), console_(console) {}

  void discovery_start() override {}

  void test_discovered(const TestRecord& record, std::string_view type_word) override {
    write_listed_test(console_, record, type_word);
  }

  // The counts are left out, so a listing consists of its "NAME: TYPE" lines alone.
  void discovery_finish(const RunTally&) override {}

  void run_start(std::size_t count, std::optional<std::uint64_t> seed) override {
    total_ = count;
    write_run_header(console_, count, seed);
  }

  // Tests show only their result character; a benchmark has a line of its
  // own, open while it runs when there is one test thread.
  void test_start(const TestRecord& record, const RunTally& tally) override {
    // With more threads, other results could land in the middle of an open line, so test_result
    // then writes the whole line at once.
    if (record.is_benchmark() && tally.concurrency == 1) console_.write(test_line_start(record));
  }

  void timeout_warning(const TestRecord& record) override {
    write_timeout_warning(console_, record);
  }

  void test_result(const TestRecord& record, const TestOutcome& outcome, std::optional<Duration>,
                   const LargeText&, const RunTally& tally) override {
    switch (outcome.kind) {
      case TestOutcome::Kind::ok:
        write_result_character(".", Colour::Green);
        return;
      case TestOutcome::Kind::ignored:
        write_result_character("i", Colour::Yellow);
        return;
      case TestOutcome::Kind::failed:
      case TestOutcome::Kind::failed_with_message:
      case TestOutcome::Kind::time_limit_failed:
        // Closes an open row before the failure is counted: after three passes the mark says 3,
        // and the failure becomes the fourth result. Right after a full row column_ is 0, and a
        // second mark is avoided.
        if (column_ != 0) write_progress_mark();
        ++reported_;
        console_.write(fmt::format("{} --- ", record.name));
        console_.write_coloured("FAILED", Colour::Red);
        // retry_line is empty for a test that had one attempt, which leaves just the line break.
        console_.write(fmt::format("\n{}", retry_line(record, outcome)));
        return;
      case TestOutcome::Kind::bench:
        if (tally.concurrency > 1) console_.write(test_line_start(record));
        console_.write_coloured("bench", Colour::Cyan);
        console_.write(fmt::format(": {}\n", format_bench_figures(outcome.bench)));
        return;
    }
  }

  void run_finish(const RunTally& tally) override {
    write_run_summary(console_, tally, show_output_, ConsoleFormat::terse);
  }

  // Each round's rows start afresh.
  void round_start(std::size_t round, std::size_t rounds) override {
    // The same reporter serves all rounds, and a round can end in mid-row; a leftover column_
    // would cut the next round's first row short.
    reported_ = 0;
    column_ = 0;
    write_round_header(console_, round, rounds);
  }
  void rounds_finish(const RoundsSummary& summary) override {
    write_rounds_summary(console_, summary);
  }

 private:
  void write_result_character(std::string_view character, Colour colour) {
    console_.write_coloured(character, colour);
    // Both counters move before the check, so a mark includes the character just written.
    ++reported_;
    ++column_;
    if (column_ % kRowPeriod == kRowLength) write_progress_mark();
  }

  // Ends the row with the count so far.
  void write_progress_mark() {
    console_.write(fmt::format(" {}/{}\n", reported_, total_));
    column_ = 0;
  }

  bool show_output_;
  Console& console_;
  std::size_t total_ = 0;
  std::size_t reported_ = 0;
  // Characters in the open row, from 0 to 86 between calls.
  std::size_t column_ = 0;
};

}  // namespace

// The reporter keeps a reference to the console, which must outlive it; from the options it copies
// only show_output.
std::unique_ptr<Reporter> make_terse_reporter(const RunOptions& options, Console& console) {
  return std::make_unique<TerseReporter>(options, console);
}

}  // namespace runner
