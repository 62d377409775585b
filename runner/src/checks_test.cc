/*
 * Pins the text of failed checks, and shows that checks which hold do not throw. The failing cases
 * go through raised_by, which opens a capture Scope around the check, catches the Failure and
 * returns it together with the sink's contents. A test can therefore compare the exception's
 * message with what the hook wrote for the same failure. The notes and the scope are both kept per
 * thread, so the check has to run on the thread that called raised_by, as it does here.
 */
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "capture.h"
#include "golden_runner/runner/test.h"

namespace runner {
namespace {

// Runs `check`, which must raise; gives the failure and what the failure
// hook wrote (captured, so that it stays out of the test's output).
template <class Check>
std::pair<Failure, std::string> raised_by(Check check) {
  auto sink = std::make_shared<capture::Sink>();
  const capture::Scope scope(sink);
  try {
    check();
  } catch (const Failure& failure) {
    // Both parts are copies, since the caught reference and the local sink do not outlive this
    // function.
    return {failure, sink->contents()};
  }
  // Reached when the check returned normally. Throwing ends the calling test as failed, as there
  // is no Failure to give it.
  throw std::runtime_error("the check did not raise");
}

TEST(EqualityFailureText, HasThreeLinesAndAnOptionalMessage) {
  EXPECT_EQ(equality_failure_text("1", "2", std::nullopt),
            "assertion `left == right` failed\n  left: 1\n right: 2");
  EXPECT_EQ(equality_failure_text("1", "2", "exit code mismatch for setup"),
            "assertion `left == right` failed: exit code mismatch for setup\n  left: 1\n right: 2");
}

TEST(DebugValue, WritesIntegersAndByteSequences) {
  // Covers one, two and three digits and both ends of the byte range.
  const std::uint8_t bytes[] = {120, 10, 0, 255};
  EXPECT_EQ(debug_value(std::int64_t{-42}), "-42");
  EXPECT_EQ(debug_value(std::int64_t{0}), "0");
  EXPECT_EQ(debug_value(std::span<const std::uint8_t>(bytes, 2)), "[120, 10]");
  EXPECT_EQ(debug_value(std::span<const std::uint8_t>(bytes)), "[120, 10, 0, 255]");
  // An empty span has no separators to count, so only the brackets remain.
  EXPECT_EQ(debug_value(std::span<const std::uint8_t>()), "[]");
}

TEST(Checks, PassQuietlyWhenTheyHold) {
  const std::uint8_t bytes[] = {1, 2};
  // No EXPECT is needed: a check that failed would throw out of the test body, which gtest reports
  // as a failure.
  check(true, "unused");
  check_eq(5, 5);
  check_eq_bytes(bytes, bytes, "same");
}

TEST(Checks, RaiseAtTheirOwnPositionWithTheHookFirst) {
  const std::uint8_t produced[] = {120, 10};
  // The position test below subtracts 4 from its own __LINE__ to arrive at this line, so no line
  // may be added or removed between the two.
  auto [eq, eq_text] = raised_by([] { check_eq(-1, 2, "exit code mismatch for x"); });
  EXPECT_EQ(eq.message(),
            "assertion `left == right` failed: exit code mismatch for x\n"
            "  left: -1\n right: 2");
  EXPECT_EQ(eq.where().line(), __LINE__ - 4u);
  // Searched for rather than compared whole, so the hook may write other text around this part.
  EXPECT_NE(eq_text.find(fmt::format("panicked at runner/src/checks_test.cc:{}:{}:\n{}\n",
                                     eq.where().line(), eq.where().column(), eq.message())),
            std::string::npos)
      << eq_text;

  // `{}` becomes an empty span. The right side then has no lines, which gives the range "-0,0",
  // and the left has the single line "x", which gives "+1".
  auto [bytes, bytes_text] = raised_by([&] { check_eq_bytes(produced, {}); });
  EXPECT_EQ(bytes.message(),
            "assertion `left == right` failed\n  left: [120, 10]\n right: []\n"
            "--- right\n+++ left\n@@ -0,0 +1 @@\n+x");

  auto [plain, plain_text] = raised_by([] { check(false, "stderr should contain it, got: "); });
  EXPECT_EQ(plain.message(), "stderr should contain it, got: ");

  auto [error, error_text] = raised_by([] { fail_with_error("Kind(NotFound)"); });
  EXPECT_EQ(error.message(), "called `Result::unwrap()` on an `Err` value: Kind(NotFound)");
  // The position is that of the caller in this file, not of the fail call inside checks.cc.
  EXPECT_EQ(error.where().file_name(), std::string_view("runner/src/checks_test.cc"));
}

// The notes living on the failing thread follow the message, outer first,
// in the hook's text too; an ended note and an empty one add nothing.
TEST(Checks, FailureNotesFollowTheMessageWhileTheyLive) {
  const FailureNote outer("the pipeline ran bash at `/bin/bash`");
  { const FailureNote ended("gone"); }
  const FailureNote empty("");
  const FailureNote inner("second note");
  auto [failure, text] = raised_by([] { check(false, "got: text\n"); });
  const std::string expected = "got: text\n\nthe pipeline ran bash at `/bin/bash`\nsecond note";
  EXPECT_EQ(failure.message(), expected);
  // The leading ":\n" ties the message to the end of the hook's position line, so nothing may
  // stand between them.
  EXPECT_NE(text.find(":\n" + expected + "\n"), std::string::npos) << text;
}

// The equality-failure text comes first, exactly; a line difference
// follows where the values are texts of more than one line.
TEST(Checks, TextsAndBytesShowTheirLineDifferenceBelowTheValues) {
  // Views the characters without copying them; string literals last for the whole program, so the
  // spans stay valid.
  const auto bytes = [](std::string_view text) {
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                         text.size());
  };
  // In the second case only "a\n" is common to both sides: a line feed belongs to its line, so "c"
  // and "c\n" differ just as "b\r\n" and "b\n" do. In the last case 0xFF cannot occur in UTF-8, so
  // the values stand alone.
  const struct {
    const char* what;
    std::function<void()> check;
    std::string message;
  } cases[] = {
      {"one-line texts", [] { check_eq(std::string("ab"), "a\"b", "name"); },
       "assertion `left == right` failed: name\n  left: \"ab\"\n right: \"a\\\"b\""},
      {"texts of lines", [] { check_eq("a\nb\r\nc", "a\nb\nc\n"); },
       "assertion `left == right` failed\n  left: \"a\\nb\\r\\nc\"\n right: \"a\\nb\\nc\\n\"\n"
       "--- right\n+++ left\n@@ -1,3 +1,3 @@\n a\n-b\n-c\n+b\\r\n+c\n\\ no line feed at end"},
      {"text bytes", [&] { check_eq_bytes(bytes("a\nB\n"), bytes("a\nb\n")); },
       "assertion `left == right` failed\n  left: [97, 10, 66, 10]\n right: [97, 10, 98, 10]\n"
       "--- right\n+++ left\n@@ -1,2 +1,2 @@\n a\n-b\n+B"},
      {"bytes that are not text", [&] { check_eq_bytes(bytes("a\n\xFF"), bytes("a\n")); },
       "assertion `left == right` failed\n  left: [97, 10, 255]\n right: [97, 10]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(raised_by(c.check).first.message(), c.message) << c.what;
  }
  // Equal texts must return before any message or difference is built; a throw here would fail the
  // test.
  check_eq(std::string("same\n"), "same\n");
}

}  // namespace
}  // namespace runner
