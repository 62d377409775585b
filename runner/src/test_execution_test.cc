/*
 * Tests how an entry's ending becomes an outcome, and what execute_test delivers for entries that
 * return or raise a failure. The outcome rules are checked through outcome_for alone, without
 * running anything. The other tests run real entries on the calling thread with a sink of their
 * own and take the result from the deliver callback.
 */
#include "test_execution.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace runner {
namespace {

using Ending = EntryEnding::Kind;
using Mode = ExpectsFailure::Mode;
using Outcome = TestOutcome::Kind;

// The first four fields are the input to outcome_for, the last two what it should give.
struct OutcomeCase {
  Mode mode;
  std::string expected_text;
  Ending ending;
  std::string message;
  Outcome outcome;
  std::string outcome_message;
};

TEST(OutcomeFor, FollowsWhetherTheTestExpectsToFail) {
  // A plain failure has an empty outcome message even when the ending carried one, because its
  // first line is kept as the failure line instead. For an expected text a substring is enough:
  // "index out" is found in "the index out of range".
  const OutcomeCase cases[] = {
      {Mode::no, "", Ending::returned, "", Outcome::ok, ""},
      {Mode::no, "", Ending::raised, "broken", Outcome::failed, ""},
      {Mode::no, "", Ending::returned_failure, "status 3", Outcome::failed, ""},
      {Mode::yes, "", Ending::raised, "anything", Outcome::ok, ""},
      {Mode::yes, "", Ending::returned_failure, "status 3", Outcome::ok, ""},
      {Mode::yes, "", Ending::returned, "", Outcome::failed_with_message,
       "test did not fail as expected"},
      {Mode::yes_with_text, "index out", Ending::raised, "the index out of range", Outcome::ok, ""},
      {Mode::yes_with_text, "index out", Ending::returned, "", Outcome::failed_with_message,
       "test did not fail as expected"},
      {Mode::yes_with_text, "index out", Ending::raised, "something else",
       Outcome::failed_with_message,
       "the failure did not contain the expected text\n"
       "  failure message: `something else`\n"
       "    expected text: `index out`"},
  };
  for (const auto& c : cases) {
    const TestOutcome outcome = outcome_for({c.mode, c.expected_text}, {c.ending, c.message});
    EXPECT_EQ(outcome.kind, c.outcome) << c.message;
    EXPECT_EQ(outcome.message, c.outcome_message) << c.message;
  }
}

// The message an entry returns is what the report shows of its failure:
// every format shows the captured output.
TEST(ExecuteTest, AReturnedFailureMessageEndsUpInTheCapturedOutput) {
  // In the second case the returned message follows the entry's own output as an "Error: " line,
  // while returning nullopt adds nothing and passes.
  const struct {
    std::optional<std::string> returned;
    Outcome outcome;
    std::string output;
  } cases[] = {
      {std::nullopt, Outcome::ok, "said\n"},
      {"the tool wrote nothing", Outcome::failed, "said\nError: the tool wrote nothing\n"},
  };
  for (const auto& c : cases) {
    TestRecord record;
    record.name = "returns";
    record.entry = [&]() -> std::optional<std::string> {
      // Writes to the sink that execute_test puts in place for the entry, so this works only while
      // the entry runs under it.
      capture::current_sink()->append("said\n");
      return c.returned;
    };
    FinishedTest finished;
    // Deliver is called before execute_test returns, so the result can be checked right after the
    // call. The default settings measure neither time nor benchmarks.
    execute_test(0, record, {}, std::make_shared<capture::Sink>(),
                 [&](FinishedTest result) { finished = std::move(result); });
    EXPECT_EQ(finished.outcome.kind, c.outcome);
    EXPECT_EQ(finished.output, c.output);
  }
}

// The result file's message of a raised failure: the line a check gave
// for it, else the first line of the message.
TEST(ExecuteTest, ARaisedFailureKeepsTheLineThatNamesItsCheck) {
  // The plain failure yields the first line of its two-line message; the one with a summary yields
  // the summary, although its message begins with the same text.
  const struct {
    std::function<void()> body;
    std::string failure_line;
  } cases[] = {
      {[] { fail("assertion failed\n  left: 1"); }, "assertion failed"},
      {[] { fail_with_summary("stream differs from g/x", "assertion failed\n  left: 1"); },
       "stream differs from g/x"},
  };
  for (const auto& c : cases) {
    FinishedTest finished;
    // No expected failure is set on the record, so the raise counts as a failure and its line is
    // kept.
    execute_test(0, make_test("raises", c.body), {}, std::make_shared<capture::Sink>(),
                 [&](FinishedTest result) { finished = std::move(result); });
    EXPECT_EQ(finished.outcome.kind, Outcome::failed);
    EXPECT_EQ(finished.outcome.failure_line, c.failure_line);
  }
}

}  // namespace
}  // namespace runner
