/*
 * Feeds made-up results to the junit reporter and checks the text that a collecting console
 * received. Whole documents are compared with approved copies, and single rules are checked by
 * searching or counting fragments. document_of plays a complete run through a fresh reporter,
 * while the tests about when text is written, about rounds and about listings call the reporter's
 * methods themselves, in the order a run would.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "golden_runner/runner/reporter.h"
#include "test_support/report_fixture.h"

namespace runner {
namespace {

using test_support::CollectingConsole;
using test_support::SampleResult;
using test_support::test_record;

constexpr std::string_view declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

std::string document_of(const RunOptions& options, const std::vector<SampleResult>& results,
                        const RunTally& tally) {
  CollectingConsole out;
  play_run(*make_junit_reporter(options, out.console), results, tally);
  return out.text;
}

// The search resumes one character after the start of the last match, so overlapping matches count
// too: "aa" is found twice in "aaa".
std::size_t count_of(const std::string& text, std::string_view piece) {
  std::size_t count = 0;
  for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

// One line, ending in the only line break.
void expect_single_line(const std::string& document) {
  // Both checks are needed: the count alone would accept a break in the middle, and the ending
  // alone would accept further breaks before it. Captured output that ends in a line break must
  // therefore not reach the document with that break as it is.
  EXPECT_EQ(std::count(document.begin(), document.end(), '\n'), 1);
  EXPECT_TRUE(document.ends_with("</testsuites>\n"));
}

// That the approved copies are valid JUnit is junit_schema_test's.
TEST(JunitReporter, SampleRunMatchesApprovedCopy) {
  RunOptions options;
  options.timing = TimingOptions{};  // times shown
  const std::string document =
      document_of(options, test_support::sample_results(), test_support::sample_tally());
  test_support::expect_approved("junit_run.xml", document);
  expect_single_line(document);
}

TEST(JunitReporter, PassingRunWithoutTimingMatchesApprovedCopy) {
  // The first output holds "<?", "?>" and "]]>", which mean something in XML ("]]>" ends a CDATA
  // section), and a line break, which expect_single_line would notice if it came through raw.
  const std::vector<SampleResult> results = {
      {test_record("golden_setup"), TestOutcome::ok(), std::nullopt, "said <?this?> ]]> too\n"},
      {test_record("golden_stop_all"), TestOutcome::ok(), std::nullopt, ""},
      {test_support::ignored_record("golden_later", "not yet"), TestOutcome::ignored(),
       std::nullopt, ""},
  };
  // Filled in by hand, so it has to agree with the results above: three tests, of which two passed
  // and one was ignored.
  RunTally tally;
  tally.total = 3;
  tally.passed = 2;
  tally.ignored = 1;
  RunOptions options;
  options.show_output = true;
  const std::string document = document_of(options, results, tally);
  test_support::expect_approved("junit_passing.xml", document);
  expect_single_line(document);
  EXPECT_EQ(document.find("golden_later"), std::string::npos) << "ignored tests get no element";
  // One match for each of the two tests that passed; the ignored test has no element that could
  // carry a time.
  EXPECT_EQ(count_of(document, "time=\"0\""), 2u) << "without timing every time is 0";
}

// The failed attempts of retried tests: flakyFailure elements for those
// that passed in the end, rerunFailure for those that did not.
TEST(JunitReporter, RetriedTestsCarryTheirFailedAttempts) {
  const std::string document = test_support::retried_run_text(&make_junit_reporter);
  test_support::expect_approved("junit_retries.xml", document);
  expect_single_line(document);
  // The space at the end of the piece limits the matches to opening tags with attributes, so a
  // longer element name would not be counted.
  EXPECT_EQ(count_of(document, "<flakyFailure "), 3u);
  EXPECT_EQ(count_of(document, "<rerunFailure "), 2u);
}

// The suite's counts stand near the head of the document and are known only at the end, so the
// cases have to be held back until then. Even a failure with output and a timeout warning must add
// nothing to the declaration.
TEST(JunitReporter, WritesOnlyTheDeclarationUntilTheRunFinishes) {
  CollectingConsole out;
  auto reporter = make_junit_reporter(RunOptions{}, out.console);
  const TestRecord test = test_record("golden_deliver");
  reporter->run_start(1, 7);
  reporter->test_start(test, RunTally{});
  reporter->timeout_warning(test);
  reporter->test_result(test, TestOutcome::failed(), std::nullopt, "boom\n", RunTally{});
  EXPECT_EQ(out.text, declaration);
}

// Rounds of TEST_RUNNER_REPEAT=until-fail:N: one document, whose counts
// are those of every round's cases.
TEST(JunitReporter, RoundsMakeOneDocumentCountingEveryRound) {
  CollectingConsole out;
  auto reporter = make_junit_reporter(RunOptions{}, out.console);
  const TestRecord test = test_record("golden_deliver");
  RunTally tally;
  tally.total = 1;
  for (const TestOutcome& outcome : {TestOutcome::ok(), TestOutcome::failed()}) {
    reporter->round_start(tally.failed + 1, 5);
    reporter->run_start(1, std::nullopt);
    reporter->test_result(test, outcome, std::nullopt, "", tally);
    // Set anew for each round, not summed: run_finish gets 1 passed and 0 failed, then 0 passed
    // and 1 failed, with a total of 1 both times. The failures="1" tests="2" expected below can
    // thus only come from the reporter adding up the rounds.
    tally.passed = outcome.is_failure() ? 0 : 1;
    tally.failed = outcome.is_failure() ? 1 : 0;
    reporter->run_finish(tally);
  }
  // Five rounds were asked for, two were run and the second one failed.
  reporter->rounds_finish(RoundsSummary{5, 2, 2});
  EXPECT_TRUE(out.text.starts_with(std::string(declaration) + "<testsuites><testsuite "))
      << out.text;
  EXPECT_EQ(count_of(out.text, "<?xml"), 1u) << out.text;
  EXPECT_EQ(count_of(out.text, "<testsuites>"), 1u) << out.text;
  EXPECT_EQ(count_of(out.text, "name=\"golden_deliver\""), 2u) << out.text;
  EXPECT_TRUE(out.text.find("failures=\"1\" tests=\"2\" skipped=\"0\"") != std::string::npos)
      << out.text;
  expect_single_line(out.text);
}

TEST(JunitReporter, ClassAndTestNamesByKind) {
  // A unit test's name is split at its last "::", with "tests" as the class if there is none. A
  // documentation test's name is trimmed and split at " - ", with "unknown" as the class if that
  // is missing. Integration tests have their kind as the class.
  const struct {
    const char* name;
    TestKind kind;
    const char* expected;
  } cases[] = {
      {"golden_setup", TestKind::integration, R"(classname="integration" name="golden_setup")"},
      {"config::parse::rejects_empty", TestKind::unit,
       R"(classname="config::parse" name="rejects_empty")"},
      {"top_level", TestKind::unit, R"(classname="tests" name="top_level")"},
      {" src/lib.md - intro (line 12) ", TestKind::documentation,
       R"x(classname="src/lib.md" name="intro (line 12)")x"},
      {"no separator", TestKind::documentation, R"(classname="unknown" name="no separator")"},
      {"a&b", TestKind::unknown, R"(classname="unknown" name="a&amp;b")"},
  };
  for (const auto& c : cases) {
    RunTally tally;
    tally.total = tally.passed = 1;
    const std::string document = document_of(
        RunOptions{}, {{test_record(c.name, c.kind), TestOutcome::ok(), std::nullopt, ""}}, tally);
    // The text on both sides of the names pins the element down: classname and name come first,
    // time follows, and a test without output gets an empty element.
    EXPECT_NE(document.find(std::string("<testcase ") + c.expected + " time=\"0\"/>"),
              std::string::npos)
        << document;
  }
}

// The comparison is with the whole text, so it also shows that a listing gets no XML declaration.
// The numbers in the last line come from the tally.
TEST(JunitReporter, ListingIsThePrettyListing) {
  CollectingConsole out;
  auto reporter = make_junit_reporter(RunOptions{}, out.console);
  RunTally tally;
  tally.listed_tests = 1;
  reporter->discovery_start();
  reporter->test_discovered(test_record("golden_deliver"), "test");
  reporter->discovery_finish(tally);
  EXPECT_EQ(out.text, "golden_deliver: test\n\n1 test, 0 benchmarks\n");
}

}  // namespace
}  // namespace runner
