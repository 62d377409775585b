#include <gtest/gtest.h>

#include <fmt/format.h>

#include "capture.h"
#include "runner/test.h"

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
    return {failure, sink->contents()};
  }
  throw std::runtime_error("the check did not raise");
}

TEST(EqualityFailureText, HasThreeLinesAndAnOptionalMessage) {
  EXPECT_EQ(equality_failure_text("1", "2", std::nullopt),
            "assertion `left == right` failed\n  left: 1\n right: 2");
  EXPECT_EQ(equality_failure_text("1", "2", "exit code mismatch for setup"),
            "assertion `left == right` failed: exit code mismatch for setup\n  left: 1\n right: 2");
}

TEST(DebugValue, WritesIntegersAndByteSequences) {
  const std::uint8_t bytes[] = {120, 10, 0, 255};
  EXPECT_EQ(debug_value(std::int64_t{-42}), "-42");
  EXPECT_EQ(debug_value(std::int64_t{0}), "0");
  EXPECT_EQ(debug_value(std::span<const std::uint8_t>(bytes, 2)), "[120, 10]");
  EXPECT_EQ(debug_value(std::span<const std::uint8_t>(bytes)), "[120, 10, 0, 255]");
  EXPECT_EQ(debug_value(std::span<const std::uint8_t>()), "[]");
}

TEST(Checks, PassQuietlyWhenTheyHold) {
  const std::uint8_t bytes[] = {1, 2};
  check(true, "unused");
  check_eq(5, 5);
  check_eq_bytes(bytes, bytes, "same");
}

TEST(Checks, RaiseAtTheirOwnPositionWithTheHookFirst) {
  const std::uint8_t produced[] = {120, 10};
  auto [eq, eq_text] = raised_by([] { check_eq(-1, 2, "exit code mismatch for x"); });
  EXPECT_EQ(eq.message(), "assertion `left == right` failed: exit code mismatch for x\n"
                          "  left: -1\n right: 2");
  EXPECT_EQ(eq.where().line(), __LINE__ - 3u);
  EXPECT_NE(eq_text.find(fmt::format("panicked at runner/src/checks_test.cc:{}:{}:\n{}\n",
                                     eq.where().line(), eq.where().column(), eq.message())),
            std::string::npos)
      << eq_text;

  auto [bytes, bytes_text] = raised_by([&] { check_eq_bytes(produced, {}); });
  EXPECT_EQ(bytes.message(), "assertion `left == right` failed\n  left: [120, 10]\n right: []");

  auto [plain, plain_text] = raised_by([] { check(false, "stderr should contain it, got: "); });
  EXPECT_EQ(plain.message(), "stderr should contain it, got: ");

  auto [error, error_text] = raised_by([] { fail_with_error("Kind(NotFound)"); });
  EXPECT_EQ(error.message(), "called `Result::unwrap()` on an `Err` value: Kind(NotFound)");
  EXPECT_EQ(error.where().file_name(), std::string_view("runner/src/checks_test.cc"));
}

}  // namespace
}  // namespace runner
