/*
 * Plays canned results, retries, benchmarks and a listing through the reporter that
 * make_json_reporter gives, and checks the text that a CollectingConsole gathers. Three kinds of
 * check work together: approved copies and literal strings pin the exact bytes, while parse_lines
 * turns the text into objects whose member order and values can be compared. run_text is the short
 * way from options and results to the text. Several tests find lines by position, so they rest on
 * the order in which the fixture plays a run: starts first, then results.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "golden_runner/runner/reporter.h"
#include "golden_runner/runner/text.h"
#include "test_support/report_fixture.h"

namespace runner {
namespace {

using test_support::CollectingConsole;
using test_support::SampleResult;
using test_support::test_record;
using Keys = std::vector<std::string>;

// getline drops the line break and gives no extra empty line after the last one: "a\nb\n" and
// "a\nb" both give two lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every line is "{ ... }" that a JSON parser reads; gives the parsed lines.
std::vector<nlohmann::ordered_json> parse_lines(const std::string& text) {
  // Checked on the raw text, because lines_of gives the same lines with or without the last break.
  // Empty text passes and gives no lines.
  EXPECT_TRUE(text.empty() || text.back() == '\n') << "the last line has no line break";
  std::vector<nlohmann::ordered_json> parsed;
  for (const std::string& line : lines_of(text)) {
    // A raw line break inside a string value would cut its object in two, and both halves would
    // fail here. Text that is not JSON makes parse throw, which fails the test.
    EXPECT_TRUE(line.starts_with("{ ") && line.ends_with(" }")) << line;
    parsed.push_back(nlohmann::ordered_json::parse(line));
  }
  return parsed;
}

// ordered_json keeps members in the order of the text. The plain json type sorts them by name, so
// with it these lists would say nothing about what was written.
Keys keys_of(const nlohmann::ordered_json& object) {
  Keys keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  return keys;
}

// The reporter is a temporary that lives until play_run returns, so the text is read after the
// reporter is gone and holds whatever it wrote.
std::string run_text(const RunOptions& options, const std::vector<SampleResult>& results,
                     const RunTally& tally, std::optional<std::uint64_t> seed = std::nullopt) {
  CollectingConsole out;
  play_run(*make_json_reporter(options, out.console), results, tally, seed);
  return out.text;
}

// Durations are shown with timing only.
RunOptions timed() {
  RunOptions options;
  // An engaged optional with default values is enough to turn timing on; a default RunOptions
  // stands for a run without it.
  options.timing = TimingOptions{};
  return options;
}

TEST(JsonReporter, SampleRunMatchesApprovedCopy) {
  CollectingConsole out;
  play_run(*make_json_reporter(timed(), out.console), test_support::sample_results(),
           test_support::sample_tally());
  test_support::expect_approved("json_run.txt", out.text);
}

// A flaky test's result line is followed by a line that names it; rounds
// have lines of their own.
TEST(JsonReporter, FlakyTestsAndRoundsHaveLinesOfTheirOwn) {
  CollectingConsole out;
  // The reporter gets a name here because the round calls below must reach the same object after
  // the retried run has been played.
  const auto reporter = make_json_reporter(RunOptions{}, out.console);
  test_support::play_retried_run(*reporter);
  reporter->round_start(1, 5);
  reporter->rounds_finish(RoundsSummary{5, 2, 2});
  test_support::expect_approved("json_retries.txt", out.text);
  const auto lines = parse_lines(out.text);
  // Names are kept in output order, so the comparison below checks how many flaky lines there are,
  // which tests they name and in what order.
  std::vector<std::string> flaky;
  for (const auto& line : lines) {
    if (line["event"] == "flaky") flaky.push_back(line["name"]);
  }
  EXPECT_EQ(flaky, (std::vector<std::string>{"golden_list_empty", "golden_deliver"}));
}

TEST(JsonReporter, SampleRunLinesCarryTheirMembersInOrder) {
  const std::string text =
      run_text(timed(), test_support::sample_results(), test_support::sample_tally());
  const auto lines = parse_lines(text);

  // A start line has its event before the name, a result line after it. JSON readers don't care,
  // but the comparison of key lists does.
  const Keys started = {"type", "event", "name"};
  const Keys result = {"type", "name", "event"};
  // From here on this list hides the function timed(), so a call to that function has to stand
  // above this line, as the one in run_text does.
  const Keys timed = {"type", "name", "event", "exec_time"};
  const Keys timed_with_output = {"type", "name", "event", "exec_time", "stdout"};
  // Takes the list by value, so the shared base lists stay as they are and can be extended again.
  auto with = [](Keys keys, const char* key) {
    keys.push_back(key);
    return keys;
  };
  // The entries stand at the indexes used further down: 0 is the suite's start, 1 to 9 the test
  // starts, 10 the timeout warning, 11 to 19 the results and 20 the suite's end, 21 lines in all.
  std::vector<Keys> expected = {{"type", "event", "test_count"}};
  for (int i = 0; i < 9; ++i) expected.push_back(started);
  expected.push_back(started);                             // timeout warning
  expected.push_back(timed);                               // ok, output not shown
  expected.push_back(timed_with_output);                   // failed
  expected.push_back(result);                              // ignored
  expected.push_back(with(result, "message"));             // ignored with a message
  expected.push_back(with(timed_with_output, "reason"));   // time limit
  expected.push_back(with(timed_with_output, "message"));  // failed with a message
  expected.push_back(timed);                               // ok, no output
  expected.push_back(result);                              // ok, no duration
  expected.push_back(result);                              // ok, output not shown
  expected.push_back(
      {"type", "event", "passed", "failed", "ignored", "measured", "filtered_out", "exec_time"});
  // Stops the test on a wrong count, since the loop and the fixed indexes below would otherwise
  // read past the end.
  ASSERT_EQ(lines.size(), expected.size()) << text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(keys_of(lines[i]), expected[i]) << lines[i].dump();
  }

  EXPECT_EQ(lines[10]["event"], "timeout");
  const auto& broken = lines[12];
  EXPECT_EQ(broken["event"], "failed");
  // get<double> accepts a number written as 2 or as 2.0. The durations compared in this test are
  // exact in binary, so plain equality works.
  EXPECT_EQ(broken["exec_time"].get<double>(), 2.0);
  // JSON text has to be UTF-8, so the fixture's output is expected in the form that utf8_lossy
  // gives it, not as its raw bytes.
  EXPECT_EQ(broken["stdout"], utf8_lossy(test_support::awkward_output));
  // The parser has undone the escapes by now, so this compares the quotes and the tab themselves;
  // the approved copy pins how they are written.
  EXPECT_EQ(lines[14]["message"], "waits for \"fix\"\tsoon");
  EXPECT_EQ(lines[15]["reason"], "time limit exceeded");
  EXPECT_EQ(lines[16]["message"], "<&\"'>\nsecond line");
  EXPECT_EQ(lines[17]["exec_time"].get<double>(), 60.0);
  const auto& suite = lines.back();
  EXPECT_EQ(suite["event"], "failed");
  EXPECT_EQ(suite["exec_time"].get<double>(), 3.5);
}

TEST(JsonReporter, OutputShownForFailuresAlwaysAndForPassesOnRequest) {
  const std::vector<SampleResult> results = {
      {test_record("passes_loudly"), TestOutcome::ok(), std::nullopt, "said something\n"},
      {test_record("passes_quietly"), TestOutcome::ok(), std::nullopt, ""},
      {test_record("fails_quietly"), TestOutcome::failed(), std::nullopt, ""},
  };
  RunTally tally;
  tally.passed = 2;
  tally.failed = 1;
  // Both settings play the same results, so a difference between the two passes comes from
  // show_output alone.
  for (const bool show_output : {false, true}) {
    RunOptions options;
    options.show_output = show_output;
    const auto lines = parse_lines(run_text(options, results, tally));
    // One suite start, three test starts, one line where the sample run has its timeout warning,
    // three results and one suite end. That puts the results at indexes 5 to 7.
    ASSERT_EQ(lines.size(), 1 + 3 + 1 + 3 + 1);
    EXPECT_EQ(lines[5].contains("stdout"), show_output) << lines[5].dump();
    if (show_output) {
      EXPECT_EQ(lines[5]["stdout"], "said something\n");
    }
    EXPECT_FALSE(lines[6].contains("stdout")) << "empty output is never shown";
    EXPECT_FALSE(lines[7].contains("stdout")) << "empty output is never shown";
  }
}

TEST(JsonReporter, PassingRunWithSeed) {
  const std::vector<SampleResult> results = {
      {test_record("golden_list_empty"), TestOutcome::ok(), std::nullopt, ""}};
  RunTally tally;
  tally.total = tally.passed = 1;
  tally.filtered_out = 8;
  CollectingConsole out;
  // The seed is the largest 64-bit unsigned value. Passed through a signed type it would come out
  // as -1, and through a double it would lose digits.
  play_run(*make_json_reporter(RunOptions{}, out.console), results, tally, 18446744073709551615u);
  // Without timing the result line has no exec_time, yet the suite's last line still has one,
  // written as 0. The literal also pins the spaces inside the braces.
  EXPECT_EQ(out.text,
            "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 1, "
            "\"shuffle_seed\": 18446744073709551615 }\n"
            "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"golden_list_empty\" }\n"
            "{ \"type\": \"test\", \"name\": \"golden_list_empty\", \"event\": \"ok\" }\n"
            "{ \"type\": \"suite\", \"event\": \"ok\", \"passed\": 1, \"failed\": 0, "
            "\"ignored\": 0, \"measured\": 0, \"filtered_out\": 8, \"exec_time\": 0 }\n");
}

TEST(JsonReporter, BenchmarkResult) {
  CollectingConsole out;
  auto reporter = make_json_reporter(RunOptions{}, out.console);
  // The last value is the optional throughput; left empty, its member must be missing from the
  // line, not written as null or 0.
  TestOutcome outcome = TestOutcome::measured({1200, 35, std::nullopt});
  reporter->test_result(test_record("bench_a"), outcome, std::nullopt, "", RunTally{});
  // The same outcome is used again with a throughput, so the two expected lines differ only in the
  // name and the added member.
  outcome.bench.mib_per_second = 512;
  reporter->test_result(test_record("bench_b"), outcome, std::nullopt, "", RunTally{});
  EXPECT_EQ(out.text,
            "{ \"type\": \"bench\", \"name\": \"bench_a\", \"median\": 1200, \"deviation\": 35 }\n"
            "{ \"type\": \"bench\", \"name\": \"bench_b\", \"median\": 1200, \"deviation\": 35, "
            "\"mib_per_second\": 512 }\n");
}

TEST(JsonReporter, ListingMatchesApprovedCopy) {
  CollectingConsole out;
  auto reporter = make_json_reporter(RunOptions{}, out.console);
  RunTally tally;
  // The closing line is checked for a total of 2, which matches listed_tests; the ignored test is
  // one of those two, not a third.
  tally.listed_tests = 2;
  tally.listed_ignored = 1;
  reporter->discovery_start();
  reporter->test_discovered(test_record("golden_deliver"), "test");
  // The quotes, the backslash and the line break all need escapes. An unescaped break would end
  // the line early and spoil both the parsing and the count of four.
  reporter->test_discovered(test_support::ignored_record("golden_\"odd\"\\name", "needs \"net\"\n"),
                            "test");
  reporter->discovery_finish(tally);
  test_support::expect_approved("json_listing.txt", out.text);

  const auto lines = parse_lines(out.text);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(keys_of(lines[0]), (Keys{"type", "event"}));
  // Ignored or not, a discovered test has the same ten members: without a message, ignore_message
  // is an empty string and isn't left out.
  const Keys discovered = {"type",        "event",      "name",      "ignore",   "ignore_message",
                           "source_path", "start_line", "start_col", "end_line", "end_col"};
  EXPECT_EQ(keys_of(lines[1]), discovered);
  EXPECT_EQ(keys_of(lines[2]), discovered);
  EXPECT_EQ(lines[1]["ignore_message"], "");
  EXPECT_EQ(lines[2]["name"], "golden_\"odd\"\\name");
  EXPECT_EQ(lines[2]["ignore"], true);
  EXPECT_EQ(lines[2]["ignore_message"], "needs \"net\"\n");
  EXPECT_EQ(keys_of(lines[3]), (Keys{"type", "event", "tests", "benchmarks", "total", "ignored"}));
  EXPECT_EQ(lines[3]["total"], 2);
}

}  // namespace
}  // namespace runner
