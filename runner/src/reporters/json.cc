// The json format: one line per event, "{ " members joined by ", " " }".

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "golden_runner/runner/console.h"
#include "golden_runner/runner/json_string.h"
#include "golden_runner/runner/reporter.h"
#include "golden_runner/runner/text.h"
#include "reporters/durations.h"

namespace runner {
namespace {

// One event line, members in the order they are added.
class JsonLine {
 public:
  // Only the value is escaped. Keys go into the line as they are, so they must be plain names
  // without quotes or control characters.
  JsonLine& text(std::string_view key, std::string_view value) {
    return member(key, json_string(value));
  }
  JsonLine& count(std::string_view key, std::uint64_t value) {
    return member(key, std::to_string(value));
  }
  JsonLine& flag(std::string_view key, bool value) { return member(key, value ? "true" : "false"); }
  // Written as a bare JSON number, without quotes or unit: 125 ms becomes 0.125.
  JsonLine& seconds(std::string_view key, Duration value) {
    return member(key, seconds_text(value));
  }

  // A text member escaped straight into the console when the line is
  // written (a test's whole output: never held escaped). At most one per
  // line; `value` must outlive the line.
  JsonLine& streamed_text(std::string_view key, const LargeText& value) {
    // The empty value leaves the line ending in the key and its colon, as in { "type": "test",
    // "stdout": and the size at that moment marks where the text belongs. Members added later land
    // behind the mark, so they still follow the streamed value in the output.
    member(key, "");
    streamed_at_ = line_.size();
    streamed_ = &value;
    return *this;
  }

  // Writes the line, line break included.
  void write_to(Console& console) const {
    // Without a streamed member the whole line goes out in a single write.
    if (!streamed_at_) {
      console.write(line_ + " }\n");
      return;
    }
    const std::string_view line(line_);
    // Three steps in a fixed order: the line up to the mark, the escaped text piece by piece, then
    // the remaining members and the closing brace. Anything else written to the console in between
    // would end up inside the JSON line. If no member follows the text, the last part is just the
    // brace.
    console.write(line.substr(0, *streamed_at_));
    write_large_json_string(*streamed_,
                            [&console](std::string_view piece) { console.write(piece); });
    console.write(std::string(line.substr(*streamed_at_)) + " }\n");
  }

 private:
  // `value` is inserted verbatim and has to be valid JSON already; the public methods see to the
  // escaping and number formatting.
  JsonLine& member(std::string_view key, std::string_view value) {
    // A size of 1 means that only the opening brace is there, so the first member follows a space
    // and later ones a comma.
    line_ += line_.size() == 1 ? " " : ", ";
    line_ += '"';
    line_ += key;
    line_ += "\": ";
    line_ += value;
    return *this;
  }

  std::string line_ = "{";
  // Set together with streamed_, so a value here also means that the pointer may be dereferenced.
  std::optional<std::size_t> streamed_at_;
  const LargeText* streamed_ = nullptr;
};

// Benchmarks never get this far, as test_result handles them first; bench is listed so that the
// switch names each kind. The three kinds of failure share one word, and the extra members of the
// line tell them apart.
std::string_view event_word(TestOutcome::Kind kind) {
  switch (kind) {
    case TestOutcome::Kind::ok:
      return "ok";
    case TestOutcome::Kind::ignored:
      return "ignored";
    case TestOutcome::Kind::failed:
    case TestOutcome::Kind::failed_with_message:
    case TestOutcome::Kind::time_limit_failed:
    case TestOutcome::Kind::bench:
      break;
  }
  return "failed";
}

// Keeps nothing between events: each call builds its line from its arguments, and the totals come
// from the tally passed in. The console is held by reference and must outlive the reporter, while
// the options are read only during construction.
class JsonReporter final : public Reporter {
 public:
  JsonReporter(const RunOptions& options, Console& console)
      : show_output_(options.show_output), timing_(options.timing.has_value()), console_(console) {}

  void discovery_start() override {
    write(JsonLine().text("type", "suite").text("event", "discovery"));
  }

  void test_discovered(const TestRecord& record, std::string_view type_word) override {
    write(JsonLine()
              .text("type", type_word)
              .text("event", "discovered")
              .text("name", record.name)
              .flag("ignore", record.ignore)
              // Escaped like every other text: a raw quote or control
              // character would break the line.
              .text("ignore_message", record.ignore_message.value_or(""))
              .text("source_path", record.source_path)
              .count("start_line", record.start_line)
              .count("start_col", record.start_col)
              .count("end_line", record.end_line)
              .count("end_col", record.end_col));
  }

  // Ignored tests are reported beside the total and not added to it: 5 tests, 2 benchmarks and 1
  // ignored give a total of 7.
  void discovery_finish(const RunTally& tally) override {
    write(JsonLine()
              .text("type", "suite")
              .text("event", "completed")
              .count("tests", tally.listed_tests)
              .count("benchmarks", tally.listed_benchmarks)
              .count("total", tally.listed_tests + tally.listed_benchmarks)
              .count("ignored", tally.listed_ignored));
  }

  void run_start(std::size_t count, std::optional<std::uint64_t> seed) override {
    JsonLine line;
    line.text("type", "suite").text("event", "started").count("test_count", count);
    // Without a seed the member is left out, not written as null.
    if (seed) line.count("shuffle_seed", *seed);
    write(line);
  }

  void test_start(const TestRecord& record, const RunTally&) override {
    write(JsonLine().text("type", "test").text("event", "started").text("name", record.name));
  }

  void timeout_warning(const TestRecord& record) override {
    write(JsonLine().text("type", "test").text("event", "timeout").text("name", record.name));
  }

  void test_result(const TestRecord& record, const TestOutcome& outcome,
                   std::optional<Duration> duration, const LargeText& output,
                   const RunTally&) override {
    // Benchmarks have a line of their own shape, without event, output or message.
    if (outcome.kind == TestOutcome::Kind::bench) {
      write_bench(record, outcome.bench);
      return;
    }
    JsonLine line;
    line.text("type", "test").text("name", record.name).text("event", event_word(outcome.kind));
    // Measured for a result file too; shown with timing only.
    if (timing_ && duration) line.seconds("exec_time", *duration);
    // A passing test's output appears only on request; that of any other outcome appears whenever
    // there is some. Streaming is possible because `output` stays alive until the line is written
    // below.
    if (!output.empty() && (show_output_ || outcome.kind != TestOutcome::Kind::ok)) {
      line.streamed_text("stdout", output);
    }
    // At most one explanation is added. A plain failure, or an ignored test without a message,
    // gets none.
    if (outcome.kind == TestOutcome::Kind::failed_with_message) {
      line.text("message", outcome.message);
    } else if (outcome.kind == TestOutcome::Kind::ignored && record.ignore_message) {
      line.text("message", *record.ignore_message);
    } else if (outcome.kind == TestOutcome::Kind::time_limit_failed) {
      line.text("reason", "time limit exceeded");
    }
    write(line);
    if (outcome.flaky) write_flaky(record, outcome);
  }

  void round_start(std::size_t round, std::size_t rounds) override {
    write(JsonLine()
              .text("type", "suite")
              .text("event", "round")
              .count("round", round)
              .count("rounds", rounds));
  }

  void rounds_finish(const RoundsSummary& summary) override {
    JsonLine line;
    // failed_round decides both the event word and the extra member. With 20 rounds and a failure
    // that ends the run in round 3, the line has rounds_failed, rounds_run 3, rounds 20 and
    // failed_round 3.
    line.text("type", "suite")
        .text("event", summary.failed_round ? "rounds_failed" : "rounds_ok")
        .count("rounds_run", summary.run)
        .count("rounds", summary.rounds);
    if (summary.failed_round) line.count("failed_round", *summary.failed_round);
    write(line);
  }

  // The failure count alone picks the event word. The elapsed time is written whether or not
  // timing was asked for, unlike that of a single test.
  void run_finish(const RunTally& tally) override {
    write(JsonLine()
              .text("type", "suite")
              .text("event", tally.failed == 0 ? "ok" : "failed")
              .count("passed", tally.passed)
              .count("failed", tally.failed)
              .count("ignored", tally.ignored)
              .count("measured", tally.measured)
              .count("filtered_out", tally.filtered_out)
              .seconds("exec_time", tally.elapsed));
  }

 private:
  // After the result line of a test that passed only on a retry.
  void write_flaky(const TestRecord& record, const TestOutcome& outcome) {
    // The passing attempt comes right after the failed ones, so two failed attempts make it
    // attempt 3.
    JsonLine line;
    line.text("type", "test")
        .text("event", "flaky")
        .text("name", record.name)
        .count("attempt", outcome.failed_attempts.size() + 1)
        .count("attempts", outcome.attempts_allowed);
    // front() needs at least one failed attempt, so an outcome marked flaky must carry its list of
    // them.
    const FailedAttempt& first = outcome.failed_attempts.front();
    // The failure line may hold bytes that are not valid UTF-8, which a JSON text must not
    // contain, so it is converted first.
    line.text("first_failure",
              first.timed_out ? "time limit exceeded" : utf8_lossy(first.failure_line));
    write(line);
  }

  void write_bench(const TestRecord& record, const BenchFigures& figures) {
    JsonLine line;
    line.text("type", "bench")
        .text("name", record.name)
        .count("median", figures.median_ns)
        .count("deviation", figures.deviation_ns);
    // Present only when the benchmark has a throughput figure.
    if (figures.mib_per_second) line.count("mib_per_second", *figures.mib_per_second);
    write(line);
  }

  // Takes a finished chain as well as a named line: a temporary JsonLine lives until the end of
  // the full expression, and so through this call.
  void write(const JsonLine& line) { line.write_to(console_); }

  bool show_output_;
  bool timing_;
  Console& console_;
};

}  // namespace

std::unique_ptr<Reporter> make_json_reporter(const RunOptions& options, Console& console) {
  return std::make_unique<JsonReporter>(options, console);
}

}  // namespace runner
