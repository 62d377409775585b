/*
 * Runs small made-up test records through run_tests and list_tests in process, and checks what
 * came back, what a recording reporter was told and which threads the bodies ran on. A typical
 * case builds records, adjusts the options or the fixture's seams, starts a run and compares the
 * reporter's event list as a whole, so that order is checked along with content. Bodies that must
 * overlap signal each other through atomics and a polling wait with a time limit, so a runner that
 * schedules wrongly shows up as a failed expectation instead of a hang. A reporter gathers events
 * for as long as it lives, so cases that run twice mostly hand the later run a reporter of its
 * own.
 */
#include "run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>

#include "golden_runner/platform/thread.h"
#include "golden_runner/runner/bench.h"
#include "golden_runner/runner/run_stop.h"
#include "golden_runner/runner/settings.h"
#include "test_support/recording_reporter.h"

namespace runner {
namespace {

using namespace std::chrono_literals;
using test_support::RecordingReporter;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Long enough for anything a busy machine may do; only reached on failure.
constexpr auto kPatience = 60s;

// Without a body the record passes. Callers change further fields (ignore, kind, entry) on the
// returned record before they hand it to a run.
TestRecord make_test(
    std::string name, std::function<void()> body = [] {}) {
  TestRecord record;
  record.name = std::move(name);
  // A fixed position, not the caller's: a failure that carries no position of its own is reported
  // at the record's start, and the exception case below expects exactly run_test.cc:7:13.
  record.source_path = "runner/src/run_test.cc";
  record.start_line = 7;
  record.start_col = 13;
  // Adapts a body that returns nothing to the entry's signature. A normal return becomes nullopt,
  // which counts as a pass; a returned string would count as a failure, and an exception passes
  // through to the run.
  record.entry = [body = std::move(body)]() -> std::optional<std::string> {
    body();
    return std::nullopt;
  };
  return record;
}

// Sets the count explicitly, because an unset one falls back to the machine's parallelism and the
// expected event orders would then depend on the host.
RunOptions with_threads(std::size_t threads) {
  RunOptions options;
  options.test_threads = threads;
  return options;
}

// Records which thread every test body ran on.
class ThreadLog {
 public:
  // Must be called from the test body itself, since it asks for the name of the calling thread.
  // The lock is needed because bodies of one run may call it at the same time.
  void note(std::string test) {
    const std::lock_guard lock(mutex_);
    // Gives for example "a on main" for a test run in place, and "first on first" for one on a
    // thread named after it.
    entries_.push_back(test + " on " + platform::current_thread_name().value_or("<unnamed>"));
  }
  // Returns a copy made under the lock, so the caller can match on it without holding the mutex.
  std::vector<std::string> entries() {
    const std::lock_guard lock(mutex_);
    return entries_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> entries_;
};

// Polls every millisecond until the condition holds or the patience runs out. It does not tell the
// caller which of the two happened: the body just goes on, and the case's own expectations must
// notice. The condition is read while other threads change what it looks at, so it should load
// atomics.
template <class Condition>
void wait_until(Condition condition) {
  // The steady clock keeps the limit independent of changes to the system time.
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (!condition() && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(1ms);
  }
}

// GoogleTest builds a new fixture for each case, so hooks and seams start out at their defaults
// and nothing set in one case reaches the next.
class RunTest : public ::testing::Test {
 protected:
  // Builds the targets anew from the fixture's members at each call, so report_error, log_result
  // and seams have to be set before calling it.
  RunResult<bool> run(const RunOptions& options, std::vector<TestRecord> tests,
                      RecordingReporter& to) {
    // The fourth target is the hook for listed tests, which a run does not need.
    const ReportTargets targets{to, report_error, log_result, {}};
    return run_tests(options, std::move(tests), targets, seams);
  }
  RunResult<bool> run(const RunOptions& options, std::vector<TestRecord> tests) {
    return run(options, std::move(tests), reporter);
  }

  // Shared by each run that names no reporter: a second such run in one case would append to the
  // same events.
  RecordingReporter reporter;
  // Empty unless a case sets it; once it returns an error, the run ends with that error.
  std::function<std::optional<platform::Error>()> report_error;
  // Empty unless a case sets it; it is called before the reporter gets the result.
  std::function<platform::Result<void>(const TestRecord&, const TestOutcome&,
                                       std::optional<Duration>)>
      log_result;
  // The replaceable parts of a run: how threads start, the warning interval, the seed source, the
  // machine's parallelism and the record of live runs.
  RunSeams seams;
};

// Even at one thread a test gets a thread of its own, carrying its full name.
TEST_F(RunTest, OneThreadRunsInRegistryOrderEachOnAThreadNamedAfterIt) {
  ThreadLog log;
  std::vector<TestRecord> tests;
  // Linux keeps only 15 bytes of a thread's name, so the 37-byte name shows that the whole name
  // comes back and not a cut one.
  for (const char* name : {"first", "second_with_a_name_over_fifteen_bytes", "third"}) {
    tests.push_back(make_test(name, [&log, name] { log.note(name); }));
  }
  const auto succeeded = run(with_threads(1), tests);
  ASSERT_TRUE(succeeded.ok());
  EXPECT_TRUE(succeeded.value());
  // Starts and results strictly alternate: the next test starts only after the previous result has
  // been reported.
  EXPECT_THAT(reporter.events, ElementsAre("run_start 3", "start first", "result first ok",
                                           "start second_with_a_name_over_fifteen_bytes",
                                           "result second_with_a_name_over_fifteen_bytes ok",
                                           "start third", "result third ok", "run_finish"));
  EXPECT_THAT(log.entries(), ElementsAre("first on first",
                                         "second_with_a_name_over_fifteen_bytes on "
                                         "second_with_a_name_over_fifteen_bytes",
                                         "third on third"));
  EXPECT_EQ(reporter.final_tally.passed, 3u);
  EXPECT_EQ(reporter.final_tally.concurrency, 1u);
}

TEST_F(RunTest, MoreThreadsReportInCompletionOrder) {
  // "slow" is registered first but waits for this flag, which is set only after the result of
  // "quick" is handed over. That forces the completion order to differ from the registry order
  // without relying on sleeps.
  std::atomic<bool> quick_reported{false};
  std::vector<TestRecord> tests{
      make_test("slow", [&] { wait_until([&] { return quick_reported.load(); }); }),
      // Releases "slow" only once its own result has been handed over.
      make_test("quick", [&] { after_test_result([&] { quick_reported = true; }); }),
  };
  const auto succeeded = run(with_threads(2), tests);
  ASSERT_TRUE(succeeded.ok());
  // Both starts come before either result and keep the registry order; only the results follow
  // completion.
  EXPECT_THAT(reporter.events, ElementsAre("run_start 2", "start slow", "start quick",
                                           "result quick ok", "result slow ok", "run_finish"));
}

TEST_F(RunTest, TheConcurrencyRunsAtOnceAndNoMore) {
  // Counts the bodies in progress, while `most` keeps the highest count any body has seen.
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  std::vector<TestRecord> tests;
  for (int i = 0; i < 6; ++i) {
    tests.push_back(make_test(fmt::format("t{}", i), [&] {
      const int now = ++running;
      int seen = most.load();
      // Raises `most` to `now` unless it is already that high. A failed exchange reloads `seen`:
      // with now 2 and seen 1, if another thread stores 2 first, seen becomes 2, 2 > 2 is false
      // and the loop ends.
      while (now > seen && !most.compare_exchange_weak(seen, now)) {
      }
      // The first test waits for a second one to run beside it: a runner
      // that starts one at a time never gets past this.
      wait_until([&] { return most.load() >= 2; });
      // Keeps the body going a little longer, so that a third one started too early would overlap
      // and push `most` to 3.
      std::this_thread::sleep_for(5ms);
      --running;
    }));
  }
  ASSERT_TRUE(run(with_threads(2), tests).ok());
  EXPECT_EQ(most.load(), 2);
  EXPECT_EQ(reporter.final_tally.passed, 6u);
}

TEST_F(RunTest, FailFastStartsNothingAfterTheFirstFailure) {
  // At one thread the result of b_fails is known before c_never_starts is due, which makes the
  // exact event list predictable.
  RunOptions options = with_threads(1);
  options.fail_fast = true;
  const auto succeeded =
      run(options, {make_test("a_passes"), make_test("b_fails", [] { fail("broken"); }),
                    make_test("c_never_starts")});
  ASSERT_TRUE(succeeded.ok());
  EXPECT_FALSE(succeeded.value());
  // The run still closes with run_finish, and the test that never started appears neither in the
  // events nor in the passed and failed counts.
  EXPECT_THAT(reporter.events, ElementsAre("run_start 3", "start a_passes", "result a_passes ok",
                                           "start b_fails", "result b_fails failed", "run_finish"));
  EXPECT_EQ(reporter.final_tally.passed, 1u);
  EXPECT_EQ(reporter.final_tally.failed, 1u);
}

// A test still running when fail-fast ends the run has its tool runs
// ended, and the run waits for it to finish (its home is removed) without
// reporting it.
TEST_F(RunTest, FailFastEndsTheRunsOfTheTestsStillRunning) {
  // Two threads are needed: one test has to be in progress while the other fails.
  RunOptions options = with_threads(2);
  options.fail_fast = true;
  std::atomic<bool> waiting{false};
  // Written on the test's thread without a lock. Reading it after run returns relies on the run
  // waiting for that body.
  std::optional<std::string> reason;
  auto waits_for_its_stop = make_test("a_waits", [&] {
    // The stop is taken before `waiting` is set, so b_fails cannot fail until a_waits holds the
    // stop it is going to watch.
    const platform::RunStop stop = current_run_stop();
    waiting = true;
    wait_until([&] { return stop.requested(); });
    reason = stop.reason();
  });
  auto fails = make_test("b_fails", [&] {
    wait_until([&] { return waiting.load(); });
    fail("broken");
  });
  const auto succeeded = run(options, {waits_for_its_stop, fails});
  ASSERT_TRUE(succeeded.ok());
  // The text also proves that the body saw the request: had the wait timed out, there would be no
  // such reason.
  EXPECT_EQ(reason, "the run is ending early");
  // a_waits has a start but no result, although its body did return.
  EXPECT_THAT(reporter.events, ElementsAre("run_start 2", "start a_waits", "start b_fails",
                                           "result b_fails failed", "run_finish"));
}

TEST_F(RunTest, AnInterruptEndsTheRunWithoutASummary) {
  // The case keeps its own pointer to the live runs, both to deliver the interrupt from inside a
  // body and to inspect it after the run.
  seams.live_runs = std::make_shared<LiveRuns>();
  std::optional<std::string> reason;
  auto interrupted = make_test("a_interrupted", [&] {
    const platform::RunStop stop = current_run_stop();
    // Interrupting from the test's own body guarantees that the test is running at that moment.
    // The reason is read straight afterwards, so the stop must have been requested by the time
    // this call returns.
    seams.live_runs->interrupt(2, "SIGINT");
    reason = stop.reason();
  });
  const auto succeeded = run(with_threads(1), {interrupted, make_test("b_never_starts")});
  // An interrupted run is not an error: it gives a value, and that value is false.
  ASSERT_TRUE(succeeded.ok());
  EXPECT_FALSE(succeeded.value());
  EXPECT_EQ(reason, "interrupted by SIGINT");
  // Neither a result nor run_finish follows, in contrast to a run ended by fail-fast.
  EXPECT_THAT(reporter.events, ElementsAre("run_start 2", "start a_interrupted"));
  // The interruption remembers the tests that were running when it came, even though the body has
  // returned since.
  EXPECT_EQ(seams.live_runs->interruption()->running, std::vector<std::string>{"a_interrupted"});
}

TEST_F(RunTest, AFailedTestDoesNotStopTheOthers) {
  const auto succeeded =
      run(with_threads(3), {make_test("a"), make_test("b", [] { fail("x"); }), make_test("c")});
  ASSERT_TRUE(succeeded.ok());
  EXPECT_FALSE(succeeded.value());
  // With three threads the completion order is open, so the tallies are checked and not the
  // events.
  EXPECT_EQ(reporter.final_tally.passed, 2u);
  EXPECT_EQ(reporter.final_tally.failed, 1u);
  ASSERT_EQ(reporter.final_tally.failures.size(), 1u);
  EXPECT_EQ(reporter.final_tally.failures[0].record.name, "b");
}

TEST_F(RunTest, ALongRunningTestIsWarnedAboutOnceWithMoreThanOneThread) {
  // The body outlasts its first warning by 60ms, three more intervals of 20ms, so a warning that
  // repeated would appear in the events.
  seams.warning_interval = 20ms;
  // Runs until its warning has been sent, and a little longer, so that
  // further deadlines would have passed too.
  auto overdue = make_test("overdue", [&] {
    wait_until([&] { return reporter.warnings.load() > 0; });
    std::this_thread::sleep_for(60ms);
  });
  // The run holds a single test, so it is the allowed thread count that turns warnings on, not the
  // number of tests in progress.
  ASSERT_TRUE(run(with_threads(2), {overdue}).ok());
  EXPECT_THAT(reporter.events, ElementsAre("run_start 1", "start overdue", "warning overdue",
                                           "result overdue ok", "run_finish"));
}

TEST_F(RunTest, NoWarningWithOneThread) {
  // The body sleeps for 50ms, far beyond the 1ms interval, so a warning would be due many times
  // over if one thread allowed any.
  seams.warning_interval = 1ms;
  ASSERT_TRUE(
      run(with_threads(1), {make_test("slow", [] { std::this_thread::sleep_for(50ms); })}).ok());
  EXPECT_EQ(reporter.warnings.load(), 0);
}

// At one thread a result comes through the join, at more through the
// queue: a test run in place reaches the run either way.
TEST_F(RunTest, AThreadLimitRunsTheTestOnTheRunnersThread) {
  // Refuses each start. WouldBlock is the kind for EAGAIN, which thread creation gives when a
  // limit is reached, and the run answers it by calling the body in place.
  seams.start_thread = [](std::string,
                          std::function<void()>) -> platform::Result<platform::Thread> {
    return platform::Error::of_kind(platform::ErrorKind::WouldBlock);
  };
  for (const std::size_t threads : {1, 2}) {
    ThreadLog log;
    // A reporter for each pass, so that the counts of the first thread count do not add to those
    // of the second.
    RecordingReporter to;
    const auto succeeded =
        run(with_threads(threads),
            {make_test("a", [&] { log.note("a"); }), make_test("b", [&] { fail("broken"); })}, to);
    ASSERT_TRUE(succeeded.ok());
    EXPECT_FALSE(succeeded.value());
    // "main" is the name of the thread that runs this case. Only "a" logs; "b" just fails.
    EXPECT_THAT(log.entries(), ElementsAre("a on main"));
    EXPECT_EQ(to.final_tally.passed, 1u);
    EXPECT_EQ(to.final_tally.failed, 1u);
    // The failure was captured on the runner's thread too.
    EXPECT_THAT(to.result_of("b")->output, HasSubstr("thread 'main' ("));
  }
}

// The limit reached in the middle of a run, while other tests still run on
// threads of their own: the refused tests run on the runner's thread, and
// every test is still reported exactly once.
TEST_F(RunTest, AThreadLimitReachedMidRunRunsTheRestOnTheRunnersThread) {
  std::atomic<int> granted{0};
  seams.start_thread = [&](std::string name,
                           std::function<void()> body) -> platform::Result<platform::Thread> {
    // Counts attempts from 0, so attempts 0 and 1 get real threads and all later ones are refused:
    // t0 and t1 run on their own, t2 to t7 in place.
    if (granted++ >= 2) return platform::Error::of_kind(platform::ErrorKind::WouldBlock);
    return platform::start_thread(std::move(name), std::move(body));
  };
  ThreadLog log;
  std::vector<TestRecord> tests;
  for (int i = 0; i < 8; ++i) {
    const std::string name = fmt::format("t{}", i);
    // `name` lives only for one pass of the loop and is captured by value; `log` outlives the run
    // and is captured by reference.
    tests.push_back(make_test(name, [&log, name] {
      log.note(name);
      if (name == "t5") fail("broken while inline");
    }));
  }
  const auto succeeded = run(with_threads(4), tests);
  ASSERT_TRUE(succeeded.ok());
  EXPECT_FALSE(succeeded.value());
  // Eight results for eight tests: neither the switch to running in place nor the failure there
  // loses or doubles a report.
  EXPECT_EQ(reporter.results.size(), 8u);
  EXPECT_EQ(reporter.final_tally.passed, 7u);
  EXPECT_EQ(reporter.final_tally.failed, 1u);
  // The entries' order depends on how the two threads interleave with the runner's, so membership
  // alone is checked.
  EXPECT_THAT(log.entries(), ::testing::IsSupersetOf({"t0 on t0", "t1 on t1", "t2 on main",
                                                      "t5 on main", "t7 on main"}));
  EXPECT_THAT(reporter.result_of("t5")->output, HasSubstr("broken while inline"));
}

TEST_F(RunTest, AnyOtherRefusalToStartAThreadStopsTheRun) {
  seams.start_thread = [](std::string,
                          std::function<void()>) -> platform::Result<platform::Thread> {
    // A refusal of another kind than WouldBlock is no limit to work around, so the test is not run
    // in place and the whole run ends in an error.
    return platform::Error::from_errno(1);  // EPERM
  };
  const auto result = run(with_threads(2), {make_test("a")});
  ASSERT_FALSE(result.ok());
  const auto* stopped = std::get_if<RunStopped>(&result.error());
  // get_if gives null when the error holds another alternative, so this must be asserted before
  // the message is read.
  ASSERT_NE(stopped, nullptr);
  // The system's own text for the error (strerror's on POSIX systems).
  EXPECT_EQ(stopped->message,
            "failed to spawn thread to run test: " + platform::Error::from_errno(1).text());
}

TEST_F(RunTest, IgnoredTestsAndTestsNotRunStartNoThread) {
  int threads_started = 0;
  seams.start_thread = [&](std::string name, std::function<void()> body) {
    ++threads_started;
    return platform::start_thread(std::move(name), std::move(body));
  };
  // The body would fail if it ran, so an ignored test that was started anyway would show in the
  // results as well as in the thread count.
  auto ignored = make_test("ignored", [] { fail("must not run"); });
  ignored.ignore = true;
  ASSERT_TRUE(run(with_threads(2), {ignored, make_test("runs")}).ok());
  EXPECT_EQ(threads_started, 1);
  EXPECT_EQ(reporter.final_tally.ignored, 1u);
  EXPECT_EQ(reporter.final_tally.passed, 1u);

  RecordingReporter second;
  RunOptions benchmarks_only = with_threads(1);
  // Turns off plain tests altogether: both are reported as ignored, and the failing body of "a"
  // cannot make the run fail.
  benchmarks_only.run_tests = false;
  const auto succeeded =
      run(benchmarks_only, {make_test("a", [] { fail("x"); }), make_test("b")}, second);
  ASSERT_TRUE(succeeded.ok());
  EXPECT_TRUE(succeeded.value());
  // The counter carries over from the first run, so 1 means that this run started no thread.
  EXPECT_EQ(threads_started, 1);
  EXPECT_EQ(second.final_tally.ignored, 2u);
  EXPECT_EQ(second.result_of("a")->output, "");
}

// Both entries count into `calls`: the plain one adds 1, the benchmark one adds 1 for each
// iteration. The count therefore tells which way the record was run. `calls` is held by reference
// and must outlive the run.
TestRecord make_benchmark(std::string name, std::atomic<int>& calls) {
  TestRecord record = make_test(std::move(name), [&calls] { ++calls; });
  record.bench_entry = [&calls](Bencher& bencher) { bencher.iter([&calls] { ++calls; }); };
  return record;
}

TEST_F(RunTest, BenchmarksRunOnceAsTestsAndAreMeasuredAfterTheTestsWithBench) {
  std::atomic<int> calls{0};
  // Used for both runs, so it is passed as a copy each time.
  const std::vector<TestRecord> registry{make_benchmark("a_bench", calls), make_test("b_test")};
  ASSERT_TRUE(run(with_threads(2), registry).ok());
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(reporter.result_of("a_bench")->outcome.kind, TestOutcome::Kind::ok);

  RunOptions bench = with_threads(2);
  bench.run_benchmarks = true;
  bench.run_tests = false;
  RecordingReporter measured;
  ASSERT_TRUE(run(bench, registry, measured).ok());
  // b_test comes first although it is registered second, because benchmarks are run after the
  // tests. It is reported as ignored since run_tests is off, yet it counts towards the 2 of
  // run_start.
  EXPECT_THAT(measured.events, ElementsAre("run_start 2", "start b_test", "result b_test ignored",
                                           "start a_bench", "result a_bench bench", "run_finish"));
  // `calls` is still 1 from the first run, so a value above 1 shows that the measured closure ran.
  EXPECT_GT(calls.load(), 1);
  EXPECT_EQ(measured.final_tally.measured, 1u);
  EXPECT_EQ(measured.final_tally.ignored, 1u);
}

TEST_F(RunTest, SelectionGivesTheCountAndFilteredOut) {
  RunOptions options = with_threads(1);
  // Matches neither name: both tests count as filtered out, the total is 0, and the empty run
  // still succeeds.
  options.filters = {"nothing matches"};
  const auto succeeded = run(options, {make_test("a"), make_test("b")});
  ASSERT_TRUE(succeeded.ok());
  EXPECT_TRUE(succeeded.value());
  EXPECT_THAT(reporter.events, ElementsAre("run_start 0", "run_finish"));
  EXPECT_EQ(reporter.final_tally.filtered_out, 2u);
  EXPECT_EQ(reporter.final_tally.total, 0u);
}

TEST_F(RunTest, ASeedShufflesTheSameWayEveryTime) {
  RunOptions options = with_threads(1);
  options.shuffle_seed = 42;
  std::vector<TestRecord> tests;
  for (int i = 0; i < 9; ++i) tests.push_back(make_test(std::to_string(i)));
  ASSERT_TRUE(run(options, tests).ok());
  std::vector<std::string> order;
  for (const auto& result : reporter.results) order.push_back(result.name);
  EXPECT_EQ(reporter.events.front(), "run_start 9 seed 42");
  // Pins the exact permutation for seed 42. A change to the shuffle or to how it uses the seed
  // breaks this, and would also make a seed noted from an earlier run give another order.
  EXPECT_THAT(order, ElementsAre("7", "4", "8", "2", "5", "6", "0", "3", "1"));

  RecordingReporter second;
  // With the fixed seed gone and shuffle on, the seed comes from clock_seed, which again gives 42.
  options.shuffle_seed.reset();
  options.shuffle = true;
  seams.clock_seed = [] { return std::uint64_t{42}; };
  ASSERT_TRUE(run(options, tests, second).ok());
  // The comparison includes "run_start 9 seed 42", so a drawn seed is announced just like a given
  // one and can be used to repeat the order.
  EXPECT_EQ(second.events, reporter.events);
}

TEST_F(RunTest, AFailureAfterReportingSuccessFailsTheTest) {
  // The body itself passes; the failure is raised in the callback that runs once the test's result
  // has been handed over.
  auto late = make_test("late", [] { after_test_result([] { fail("too late"); }); });
  const auto succeeded = run(with_threads(1), {late});
  ASSERT_TRUE(succeeded.ok());
  EXPECT_FALSE(succeeded.value());
  const auto* result = reporter.result_of("late");
  // The earlier success is overturned, and the final tally holds a failure whose whole output is
  // the note.
  EXPECT_EQ(result->outcome.kind, TestOutcome::Kind::failed_with_message);
  EXPECT_EQ(result->outcome.message, "panicked after reporting success");
  ASSERT_EQ(reporter.final_tally.failures.size(), 1u);
  EXPECT_EQ(reporter.final_tally.failures[0].output, "note: panicked after reporting success");
}

TEST_F(RunTest, CapturesStandardStreamsAndThreadsTheTestStarts) {
  auto noisy = make_test("noisy", [] {
    std::cout << "to cout\n";
    std::cerr << "to cerr\n";
    std::clog << "to clog\n";
    // Joined inside the body, so the helper's line is written before the test ends and after the
    // three lines above it. Without the join its place in the output would be left to chance.
    start_captured_thread([] { std::cout << "from a helper thread\n"; }).join();
  });
  ASSERT_TRUE(run(with_threads(1), {noisy}).ok());
  // All the streams and the helper thread feed one capture, in the order of writing.
  EXPECT_EQ(reporter.result_of("noisy")->output,
            "to cout\nto cerr\nto clog\nfrom a helper thread\n");
}

TEST_F(RunTest, NoCaptureLeavesTheOutputEmpty) {
  RunOptions options = with_threads(1);
  // The text goes to the real standard output, so the result has nothing to carry.
  options.no_capture = true;
  ASSERT_TRUE(run(options, {make_test("loud", [] { std::cout << "straight out\n"; })}).ok());
  EXPECT_EQ(reporter.result_of("loud")->output, "");
}

TEST_F(RunTest, TheFailureHeaderNamesTheTestInFullAndItsThread) {
  std::atomic<std::uint64_t> tid{0};
  const std::string name = "a_test_whose_name_is_longer_than_fifteen_bytes";
  auto failing = make_test(name, [&] {
    // Noted on the test's thread, so that the header's number can be compared with the thread that
    // really failed.
    tid = platform::current_thread_id();
    fail("it broke");
  });
  // The fail call stands two lines above this one. Adding or removing a line between them makes
  // the expected position wrong.
  const unsigned line = __LINE__ - 2;
  ASSERT_TRUE(run(with_threads(2), {failing}).ok());
  const auto& output = reporter.result_of(name)->output;
  // The substring ends with the colon after the line number, so the column is left unchecked.
  EXPECT_THAT(output, HasSubstr(fmt::format(
                          "\nthread '{}' ({}) panicked at runner/src/run_test.cc:{}:", name,
                          tid.load(), line)));
  EXPECT_THAT(output, HasSubstr(":\nit broke\n"));
  EXPECT_EQ(reporter.result_of(name)->outcome.kind, TestOutcome::Kind::failed);
}

TEST_F(RunTest, AnExceptionThatIsNotAFailureFailsOnlyItsTest) {
  // One exception has a what() text, the other is a plain int. Neither says where it was thrown,
  // so both headers name the record's own start position.
  const auto succeeded =
      run(with_threads(2), {make_test("std_exception", [] { throw std::runtime_error("boom"); }),
                            make_test("anything", [] { throw 42; }), make_test("fine")});
  ASSERT_TRUE(succeeded.ok());
  EXPECT_FALSE(succeeded.value());
  EXPECT_EQ(reporter.result_of("std_exception")->outcome.kind, TestOutcome::Kind::failed);
  EXPECT_THAT(reporter.result_of("std_exception")->output,
              HasSubstr("panicked at runner/src/run_test.cc:7:13:\nboom\n"));
  EXPECT_EQ(reporter.result_of("anything")->outcome.kind, TestOutcome::Kind::failed);
  EXPECT_THAT(reporter.result_of("anything")->output,
              HasSubstr("panicked at runner/src/run_test.cc:7:13:\n"
                        "the test threw an exception of unknown type\n"));
  EXPECT_EQ(reporter.result_of("fine")->outcome.kind, TestOutcome::Kind::ok);
}

TEST_F(RunTest, ReturnedFailuresFailTheTest) {
  auto returns_failure = make_test("returns_failure");
  // Replaces the entry that make_test built, so that the failure is returned instead of thrown.
  returns_failure.entry = []() -> std::optional<std::string> { return "status 3"; };
  ASSERT_TRUE(run(with_threads(1), {returns_failure}).ok());
  EXPECT_EQ(reporter.result_of("returns_failure")->outcome.kind, TestOutcome::Kind::failed);
}

TEST_F(RunTest, TimingMeasuresDurationsAndEnforcesTheCriticalLimit) {
  RunOptions options = with_threads(1);
  ASSERT_TRUE(run(options, {make_test("untimed")}).ok());
  // Without timing options, and with no target that wants durations, none is attached to the
  // result.
  EXPECT_FALSE(reporter.result_of("untimed")->duration.has_value());

  options.timing = TimingOptions{};
  options.timing->unit_limits = {0ms, 0ms};  // every unit test is too slow
  auto unit = make_test("unit");
  unit.kind = TestKind::unit;
  // Only the unit limits are lowered, so the integration test keeps the default ones and must pass
  // even when limits are enforced.
  auto integration = make_test("integration");
  integration.kind = TestKind::integration;
  auto failing_unit = make_test("failing_unit", [] { fail("x"); });
  failing_unit.kind = TestKind::unit;

  RecordingReporter measured;
  ASSERT_TRUE(run(options, {unit, integration, failing_unit}, measured).ok());
  EXPECT_TRUE(measured.result_of("unit")->duration.has_value());
  EXPECT_EQ(measured.result_of("unit")->outcome.kind, TestOutcome::Kind::ok);  // not enforced

  RecordingReporter enforced;
  options.timing->enforce_limits = true;
  const auto succeeded = run(options, {unit, integration, failing_unit}, enforced);
  ASSERT_TRUE(succeeded.ok());
  EXPECT_FALSE(succeeded.value());
  EXPECT_EQ(enforced.result_of("unit")->outcome.kind, TestOutcome::Kind::time_limit_failed);
  EXPECT_EQ(enforced.result_of("integration")->outcome.kind, TestOutcome::Kind::ok);
  // A test that failed by itself keeps that outcome although it is over the limit too. So there is
  // one time failure (unit) but two failed tests (unit and failing_unit).
  EXPECT_EQ(enforced.result_of("failing_unit")->outcome.kind, TestOutcome::Kind::failed);
  EXPECT_EQ(enforced.final_tally.time_failures.size(), 1u);
  EXPECT_EQ(enforced.final_tally.failed, 2u);
}

TEST_F(RunTest, TheLogLineComesBeforeTheResult) {
  log_result = [&](const TestRecord& record, const TestOutcome&,
                   std::optional<Duration>) -> platform::Result<void> {
    // Written into the reporter's own list, so that the order between the log hook and the
    // reporter's calls can be seen.
    reporter.events.push_back("log " + record.name);
    return {};
  };
  ASSERT_TRUE(run(with_threads(1), {make_test("a")}).ok());
  EXPECT_THAT(reporter.events,
              ElementsAre("run_start 1", "start a", "log a", "result a ok", "run_finish"));
}

TEST_F(RunTest, AReportErrorEndsTheRun) {
  report_error = [&]() -> std::optional<platform::Error> {
    // Gives no error while at most one event is recorded; the error appears once "run_start 2" and
    // "start a" are both there.
    if (reporter.events.size() < 2) return std::nullopt;
    return platform::Error::from_errno(28);  // ENOSPC
  };
  const auto result = run(with_threads(1), {make_test("a"), make_test("b")});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(std::get<platform::Error>(result.error()).kind(), platform::ErrorKind::StorageFull);
  // After the error nothing more is reported: no result for "a", no start of "b" and no
  // run_finish.
  EXPECT_THAT(reporter.events, ElementsAre("run_start 2", "start a"));
}

TEST(ResolveConcurrency, FallsBackFromTheThreadCountToTheMachineToOne) {
  // An explicit count of 3 wins over a machine with 8; without one the machine's 8 is taken; an
  // available count of 0 or an unknown one gives 1, so a run has at least one thread.
  const struct {
    std::optional<std::size_t> test_threads;
    std::optional<std::size_t> available;
    std::size_t expected;
  } cases[] = {
      {3, 8, 3},
      {std::nullopt, 8, 8},
      {std::nullopt, 0, 1},
      {std::nullopt, std::nullopt, 1},
  };
  for (const auto& c : cases) {
    RunOptions options;
    options.test_threads = c.test_threads;
    RunSeams seams;
    seams.available_parallelism = [&] { return c.available; };
    EXPECT_EQ(resolve_concurrency(options, seams), c.expected);
  }
}

// A body that fails on its first `failures` calls, then passes; counts them.
std::function<void()> failing_first(int failures, std::atomic<int>& calls) {
  // `failures` is copied because the closure outlives this call; `calls` is a reference and has to
  // live until the run ends.
  return [failures, &calls] {
    // With failures 1, call 1 fails (1 <= 1) and call 2 passes (2 <= 1 is false); with 0 it passes
    // from the start. The message has several lines because only the first becomes an attempt's
    // failure_line, while its output keeps the rest.
    if (++calls <= failures) fail("attempt failed\nleft: 1\nright: 0");
  };
}

// `count` means attempts for each test under until_pass, and rounds of the whole run under
// until_fail.
RunOptions repeated(Repeat::Mode mode, std::size_t count, std::size_t threads = 2) {
  RunOptions options = with_threads(threads);
  options.repeat = Repeat{mode, count};
  return options;
}

TEST_F(RunTest, UntilPassRetriesFailingTestsAndNamesThoseThatPassedLaterFlaky) {
  std::atomic<int> flaky_calls{0}, broken_calls{0}, steady_calls{0};
  // With 3 attempts allowed, 99 failures can never be used up, so "broken" fails for good, while
  // "flaky" passes on its second attempt.
  const auto succeeded = run(repeated(Repeat::Mode::until_pass, 3),
                             {make_test("broken", failing_first(99, broken_calls)),
                              make_test("flaky", failing_first(1, flaky_calls)),
                              make_test("steady", failing_first(0, steady_calls))});
  ASSERT_TRUE(succeeded.ok());
  EXPECT_FALSE(succeeded.value()) << "broken failed all its attempts";
  EXPECT_EQ(broken_calls.load(), 3);
  EXPECT_EQ(flaky_calls.load(), 2);
  EXPECT_EQ(steady_calls.load(), 1);
  // One start and one result each: retries are not reported as tests.
  EXPECT_EQ(std::count_if(reporter.events.begin(), reporter.events.end(),
                          [](const std::string& event) { return event.starts_with("start "); }),
            3);
  ASSERT_EQ(reporter.results.size(), 3u);

  const auto* flaky = reporter.result_of("flaky");
  EXPECT_EQ(flaky->outcome.kind, TestOutcome::Kind::ok);
  EXPECT_TRUE(flaky->outcome.flaky);
  EXPECT_EQ(flaky->outcome.attempts_allowed, 3u);
  // Guards the index below: the list holds just the one attempt that failed before the pass.
  ASSERT_EQ(flaky->outcome.failed_attempts.size(), 1u);
  EXPECT_EQ(flaky->outcome.failed_attempts[0].failure_line, "attempt failed");
  EXPECT_THAT(flaky->outcome.failed_attempts[0].output.str(), HasSubstr("right: 0"));
  EXPECT_THAT(flaky->output, Not(HasSubstr("attempt failed"))) << "the passing attempt's output";

  const auto* broken = reporter.result_of("broken");
  EXPECT_EQ(broken->outcome.kind, TestOutcome::Kind::failed);
  EXPECT_FALSE(broken->outcome.flaky);
  // Three attempts were made but two are listed: the last one is the result itself, not an earlier
  // attempt.
  EXPECT_EQ(broken->outcome.failed_attempts.size(), 2u);
  EXPECT_TRUE(reporter.result_of("steady")->outcome.failed_attempts.empty());

  // A flaky test counts as passed by default, beside "steady".
  EXPECT_EQ(reporter.final_tally.passed, 2u);
  EXPECT_EQ(reporter.final_tally.failed, 1u);
  EXPECT_THAT(reporter.final_tally.flaky, ElementsAre("flaky"));
}

TEST_F(RunTest, AFlakyTestFailsTheRunWhenAskedAndStillCountsAsFlaky) {
  std::atomic<int> calls{0};
  RunOptions options = repeated(Repeat::Mode::until_pass, 2, 1);
  // Changes the verdict only: the test still passes on attempt 2, but its outcome becomes a
  // failure with a message, and it stays in the flaky list.
  options.flaky_fails = true;
  const auto succeeded = run(options, {make_test("flaky", failing_first(1, calls))});
  ASSERT_TRUE(succeeded.ok());
  EXPECT_FALSE(succeeded.value());
  const auto* flaky = reporter.result_of("flaky");
  EXPECT_EQ(flaky->outcome.kind, TestOutcome::Kind::failed_with_message);
  EXPECT_EQ(flaky->outcome.message, "flaky: passed on attempt 2 of 2 (TEST_RUNNER_FLAKY=fail)");
  EXPECT_TRUE(flaky->outcome.flaky);
  EXPECT_EQ(reporter.final_tally.failed, 1u);
  EXPECT_THAT(reporter.final_tally.flaky, ElementsAre("flaky"));
  // The failures section shows why the first attempt failed, then the note.
  ASSERT_EQ(reporter.final_tally.failures.size(), 1u);
  const std::string shown = reporter.final_tally.failures[0].output.str();
  EXPECT_TRUE(shown.starts_with("---- attempt 1 of 2 failed ----\n")) << shown;
  EXPECT_THAT(shown, HasSubstr("right: 0"));
  EXPECT_TRUE(shown.ends_with("note: flaky: passed on attempt 2 of 2 (TEST_RUNNER_FLAKY=fail)"))
      << shown;
}

TEST_F(RunTest, UntilFailRunsWholeRoundsAndStopsAfterTheFirstThatFails) {
  std::atomic<int> calls{0};
  // Fails on its third call: in the third round.
  const auto body = [&calls] {
    // Equal to 3, not at least 3: a fourth round would pass again, so the count of 3 calls and the
    // last events show that the run stopped right at the failing round.
    if (++calls == 3) fail("third time");
  };
  const auto succeeded = run(repeated(Repeat::Mode::until_fail, 5, 1), {make_test("chased", body)});
  ASSERT_TRUE(succeeded.ok());
  EXPECT_FALSE(succeeded.value());
  EXPECT_EQ(calls.load(), 3);
  // Each round is a complete run with its own run_start and run_finish. The closing line gives the
  // rounds run, the rounds allowed and the round that failed.
  EXPECT_THAT(
      reporter.events,
      ElementsAre("round 1 of 5", "run_start 1", "start chased", "result chased ok", "run_finish",
                  "round 2 of 5", "run_start 1", "start chased", "result chased ok", "run_finish",
                  "round 3 of 5", "run_start 1", "start chased", "result chased failed",
                  "run_finish", "rounds_finish 3 of 5, failed 3"));
}

TEST_F(RunTest, UntilFailPassesWhenEveryRoundPasses) {
  std::atomic<int> calls{0};
  const auto succeeded =
      run(repeated(Repeat::Mode::until_fail, 2), {make_test("a", failing_first(0, calls))});
  ASSERT_TRUE(succeeded.ok());
  EXPECT_TRUE(succeeded.value());
  EXPECT_EQ(calls.load(), 2);
  // When no round fails, the closing line names no failed round.
  EXPECT_EQ(reporter.events.back(), "rounds_finish 2 of 2");
}

TEST_F(RunTest, AnEmptySelectionIsRefusedOnlyWhenAsked) {
  RunOptions options = with_threads(1);
  options.filters = {"nothing_matches"};
  const auto quiet = run(options, {make_test("a")});
  ASSERT_TRUE(quiet.ok());
  EXPECT_TRUE(quiet.value());

  options.fail_if_empty = true;
  RecordingReporter refused_reporter;
  const auto refused = run(options, {make_test("a")}, refused_reporter);
  ASSERT_FALSE(refused.ok());
  const auto* refusal = std::get_if<RunRefused>(&refused.error());
  ASSERT_NE(refusal, nullptr);
  EXPECT_EQ(refusal->message, "the run selects no test, and TEST_RUNNER_FAIL_IF_EMPTY is set");
  // The refusal comes before run_start, so the reporter hears nothing at all.
  EXPECT_TRUE(refused_reporter.events.empty());

  // An empty shard of a selection that is not empty is no fault.
  options.filters.clear();
  // One test spread over two shards leaves this one empty. fail_if_empty is still set, so the
  // check must look at the selection before it is divided into shards.
  options.shard = Shard{1, 2};
  RecordingReporter shard_reporter;
  const auto empty_shard = run(options, {make_test("a")}, shard_reporter);
  ASSERT_TRUE(empty_shard.ok());
  EXPECT_THAT(shard_reporter.events, ElementsAre("run_start 0", "run_finish"));
}

TEST_F(RunTest, DurationsAreMeasuredForAResultFileButLoggedOnlyWithTiming) {
  std::vector<std::optional<Duration>> logged;
  log_result = [&](const TestRecord&, const TestOutcome&, std::optional<Duration> duration) {
    logged.push_back(duration);
    return platform::Result<void>();
  };
  // Built by hand because the fixture's run does not set wants_durations.
  const ReportTargets targets{reporter, report_error, log_result, {}, /*wants_durations=*/true};
  ASSERT_TRUE(run_tests(with_threads(1), {make_test("a")}, targets, seams).ok());
  ASSERT_EQ(reporter.results.size(), 1u);
  EXPECT_TRUE(reporter.results[0].duration.has_value());
  // The hook was called once and got no duration, although the reporter's result has one: the log
  // follows the timing options, not the result file's wish.
  EXPECT_THAT(logged, ElementsAre(std::nullopt));
}

TEST(ListTests, ListsTheSelectedTestsAndLogsEachFirst) {
  RecordingReporter reporter;
  std::vector<std::string> logged;
  // Only the hook for listed tests is set, as listing produces no results to log.
  ReportTargets targets{
      reporter, {}, {}, [&](std::string_view type_word, const TestRecord& record) {
        logged.push_back(fmt::format("{} {}", type_word, record.name));
        return platform::Result<void>();
      }};
  auto ignored = make_test("b_ignored");
  ignored.ignore = true;
  RunOptions options;
  // Matches part of "c_skipped", which then appears neither in the events nor in the log.
  options.skip = {"skipped"};
  std::atomic<int> calls{0};
  ASSERT_TRUE(list_tests(options,
                         {make_test("a"), ignored, make_test("c_skipped"),
                          make_benchmark("d_bench", calls)},
                         targets)
                  .ok());
  EXPECT_THAT(reporter.events,
              ElementsAre("discovery_start", "discovered a test", "discovered b_ignored test",
                          "discovered d_bench benchmark", "discovery_finish"));
  EXPECT_THAT(logged, ElementsAre("test a", "test b_ignored", "benchmark d_bench"));
  // The ignored test is listed and counted here as well as under listed_ignored.
  EXPECT_EQ(reporter.final_tally.listed_tests, 2u);
  EXPECT_EQ(reporter.final_tally.listed_benchmarks, 1u);
  // Neither entry of the benchmark was called: listing does not run anything.
  EXPECT_EQ(calls.load(), 0);
  EXPECT_EQ(reporter.final_tally.listed_ignored, 1u);
}

}  // namespace
}  // namespace runner
