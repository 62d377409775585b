// The thread limit reached in the middle of a run, while other tests still
// run on threads of their own: the refused tests run on the runner's own
// thread, and every test is still reported exactly once.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "platform/thread.h"
#include "test_support/recording_reporter.h"
#include "run.h"

namespace runner {
namespace {

TestRecord make_test(std::string name, std::function<void()> body) {
  TestRecord record;
  record.name = std::move(name);
  record.source_path = "e2e/faults/thread_limit_test.cc";
  record.entry = [body = std::move(body)]() -> std::optional<std::string> {
    body();
    return std::nullopt;
  };
  return record;
}

TEST(ThreadLimit, ReachedMidRunRunsTheRestOnTheRunnersThread) {
  std::mutex mutex;
  std::vector<std::string> ran_on;
  std::vector<TestRecord> tests;
  for (int i = 0; i < 8; ++i) {
    const std::string name = fmt::format("t{}", i);
    tests.push_back(make_test(name, [&, name] {
      const std::lock_guard lock(mutex);
      ran_on.push_back(name + " on " + platform::current_thread_name().value_or("?"));
      if (name == "t5") fail("broken while inline");
    }));
  }

  // Two threads are granted; every later start meets the limit.
  std::atomic<int> granted{0};
  RunSeams seams;
  seams.start_thread = [&](std::string name, std::function<void()> body)
      -> platform::Result<platform::Thread> {
    if (granted++ >= 2) return platform::Error::of_kind(platform::ErrorKind::WouldBlock);
    return platform::start_thread(std::move(name), std::move(body));
  };
  RunOptions options;
  options.test_threads = 4;
  RecordingReporter reporter;
  const ReportTargets targets{reporter, {}, {}, {}};

  const auto succeeded = run_tests(options, tests, targets, seams);
  ASSERT_TRUE(succeeded.ok());
  EXPECT_FALSE(succeeded.value());
  EXPECT_EQ(reporter.results.size(), 8u);
  EXPECT_EQ(reporter.final_tally.passed, 7u);
  EXPECT_EQ(reporter.final_tally.failed, 1u);
  EXPECT_THAT(ran_on, ::testing::IsSupersetOf({"t0 on t0", "t1 on t1", "t2 on main",
                                              "t5 on main", "t7 on main"}));
  EXPECT_THAT(reporter.result_of("t5")->output, ::testing::HasSubstr("broken while inline"));
}

}  // namespace
}  // namespace runner
