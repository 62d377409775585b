/*
 * Registers tests and a benchmark through the runner's macros, then checks with GoogleTest what
 * runner::registered_tests() says about them. The records sit in one registry shared by the whole
 * process, and the counters body_calls and bench_iterations show whether a record's entry really
 * reaches its body. The last test adds a record at run time that stays registered, so the sorting
 * test has to allow for it. Positions are compared as plain numbers, so moving the macro lines
 * means changing the expectations.
 */
#include <gtest/gtest.h>

#include "golden_runner/runner/bench.h"
#include "golden_runner/runner/test.h"

namespace {

int body_calls = 0;

// The name of each test starts in column 13, right after "RUNNER_TEST(",
// but the indented one's; the tests below name these lines and columns.
// clang-format off
RUNNER_TEST(zeta_plain) { ++body_calls; }
RUNNER_TEST(alpha_integration, runner::integration) {}
RUNNER_TEST(mid_ignored, runner::unit, runner::ignored("not today")) {}
  RUNNER_TEST(beta_should_fail, runner::should_fail("expected text"), runner::documentation) {}
// clang-format on
int bench_iterations = 0;
RUNNER_BENCH(gamma_bench, runner::unit) {
  bencher.iter([] { ++bench_iterations; });
}

// The result refers into `tests`, so the caller must keep that vector in a variable; with a
// temporary vector the reference would dangle. An unknown name throws, which GoogleTest reports as
// a failure of the calling test.
const runner::TestRecord& find(const std::vector<runner::TestRecord>& tests,
                               std::string_view name) {
  for (const auto& test : tests) {
    if (test.name == name) return test;
  }
  throw std::runtime_error("not registered");
}

TEST(RegisteredTests, AreSortedByName) {
  std::vector<std::string> names;
  for (const auto& test : runner::registered_tests()) {
    // IncludeTestsMadeAtRunTime may already have run in this process, for instance with shuffled
    // tests, so its record is left out.
    if (test.name != "kappa_made_at_run_time") names.push_back(test.name);
  }
  // The macros declare zeta, alpha, mid, beta, gamma, so keeping the source order would not
  // satisfy this.
  EXPECT_EQ(names, (std::vector<std::string>{"alpha_integration", "beta_should_fail", "gamma_bench",
                                             "mid_ignored", "zeta_plain"}));
}

TEST(RegisteredTests, RecordTheNamesPositionInTheSource) {
  const auto tests = runner::registered_tests();
  const auto& plain = find(tests, "zeta_plain");
  EXPECT_EQ(plain.source_path, "runner/src/registration_test.cc");
  EXPECT_EQ(plain.start_line, 13u);
  EXPECT_EQ(plain.start_col, 13u);
  EXPECT_EQ(plain.end_line, 13u);
  // end_col is one past the last character: zeta_plain has 10 characters in columns 13 to 22,
  // which gives 23.
  EXPECT_EQ(plain.end_col, 13u + 10u);

  const auto& indented = find(tests, "beta_should_fail");
  EXPECT_EQ(indented.start_line, 16u);
  // The two spaces of indent move the name from column 13 to 15.
  EXPECT_EQ(indented.start_col, 15u);
  EXPECT_EQ(indented.end_col, 15u + 16u);
}

TEST(RegisteredTests, ApplyTheirAttributes) {
  const auto tests = runner::registered_tests();
  const auto& plain = find(tests, "zeta_plain");
  EXPECT_EQ(plain.kind, runner::TestKind::unknown);
  EXPECT_FALSE(plain.ignore);
  EXPECT_EQ(plain.expects_failure.mode, runner::ExpectsFailure::Mode::no);

  EXPECT_EQ(find(tests, "alpha_integration").kind, runner::TestKind::integration);

  const auto& ignored = find(tests, "mid_ignored");
  EXPECT_EQ(ignored.kind, runner::TestKind::unit);
  EXPECT_TRUE(ignored.ignore);
  EXPECT_EQ(ignored.ignore_message, "not today");

  const auto& should_fail = find(tests, "beta_should_fail");
  EXPECT_EQ(should_fail.kind, runner::TestKind::documentation);
  EXPECT_EQ(should_fail.expects_failure.mode, runner::ExpectsFailure::Mode::yes_with_text);
  EXPECT_EQ(should_fail.expects_failure.text, "expected text");
}

TEST(RegisteredTests, EntryCallsTheBodyAndReportsSuccess) {
  const auto tests = runner::registered_tests();
  // Comparing with the count before the call keeps the check independent of earlier calls of the
  // body.
  const int before = body_calls;
  EXPECT_EQ(find(tests, "zeta_plain").entry(), std::nullopt);
  EXPECT_EQ(body_calls, before + 1);
  EXPECT_FALSE(find(tests, "zeta_plain").is_benchmark());
}

TEST(RegisteredTests, ABenchmarksEntryRunsItsBodyOnceAndTheBencherMeasuresIt) {
  const auto tests = runner::registered_tests();
  const auto& bench = find(tests, "gamma_bench");
  ASSERT_TRUE(bench.is_benchmark());
  // The macro's opening text is one character longer than that of RUNNER_TEST, hence column 14
  // instead of 13.
  EXPECT_EQ(bench.start_col, 14u);
  EXPECT_EQ(bench.kind, runner::TestKind::unit);
  EXPECT_EQ(bench.entry(), std::nullopt);
  // An absolute count, so it needs gamma_bench not to have run earlier in this process.
  EXPECT_EQ(bench_iterations, 1);

  runner::Bencher bencher(runner::Bencher::Mode::measure);
  bencher.set_bytes(1024 * 1024);
  bench.bench_entry(bencher);
  EXPECT_GT(bench_iterations, 50);  // samples of many iterations
  ASSERT_TRUE(bencher.figures().has_value());
  // So small a body can have a median of 0 ns, and then no rate is required.
  if (bencher.figures()->median_ns > 0) {
    EXPECT_TRUE(bencher.figures()->mib_per_second.has_value());
  }
}

// A case read from a table when the suite starts is a test like the others:
// listed in name order, positioned at the code that made it.
TEST(RegisteredTests, IncludeTestsMadeAtRunTime) {
  int calls = 0;
  // The record's start_line is that of the make_test call, so the call must stay on the very next
  // line.
  const std::uint32_t line = __LINE__ + 1;
  runner::TestRecord made = runner::make_test(
      "kappa_made_at_run_time", [&calls] { ++calls; }, runner::TestKind::unit);
  EXPECT_EQ(made.source_path, "runner/src/registration_test.cc");
  EXPECT_EQ(made.start_line, line);
  EXPECT_EQ(made.kind, runner::TestKind::unit);
  EXPECT_EQ(made.entry(), std::nullopt);
  EXPECT_EQ(calls, 1);

  runner::register_test(std::move(made));
  std::vector<std::string> names;
  // Nothing is filtered here: kappa is registered last and still has to come between gamma and
  // mid.
  for (const auto& test : runner::registered_tests()) names.push_back(test.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"alpha_integration", "beta_should_fail", "gamma_bench",
                                      "kappa_made_at_run_time", "mid_ignored", "zeta_plain"}));
}

}  // namespace
