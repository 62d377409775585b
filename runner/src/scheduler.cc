#include "scheduler.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <fmt/format.h>

namespace runner {
namespace {

// Each test's capture buffer is made on the runner's thread, so that a test
// that does nothing allocates nothing on its own. A benchmark's build
// without this lets the test's thread make it (and so set up the
// allocator's per-thread cache).
#ifdef GOLDEN_VESK_BENCH_WITHOUT_QUIET_TEST_THREADS
constexpr bool kQuietTestThreads = false;
#else
constexpr bool kQuietTestThreads = true;
#endif

}  // namespace

Scheduler::Scheduler(const ExecutionSettings& settings, const RunSeams& seams,
                     std::shared_ptr<LiveRuns> live, ScheduleListener& listener)
    : settings_(settings), seams_(seams), live_(std::move(live)), listener_(listener) {
  live_->set_waker([queue = queue_] { queue->wake(); });
}

Scheduler::~Scheduler() {
  if (!running_.empty()) live_->end_all("the run is ending early");
}

void Scheduler::set_concurrency(std::size_t concurrency, std::size_t tests) {
  concurrency_ = concurrency;
  // No more can wait in the queue than run at once.
  if (through_queue()) queue_->reserve(std::min(concurrency, tests));
}

RunResult<void> Scheduler::start(std::size_t position, const TestRecord& record, bool runs,
                                 bool again) {
  std::optional<platform::RunStop> stop;
  if (runs) {
    // An interrupt that came since the run looked: the test never starts
    // (nor its report line).
    stop = live_->add(position, record.name);
    if (!stop) return {};
  }
  if (!again) {
    if (auto error = listener_.starting(position)) {
      live_->remove(position);
      return *error;
    }
  }

  RunningTest& test = running_.add(position, record);
  test.through_queue = through_queue();
  if (!runs) {
    test.finished = FinishedTest{position, TestOutcome::ignored(), std::nullopt, {}};
    if (test.through_queue) queue_->push(position);
    return {};
  }
  if (kQuietTestThreads && settings_.capture) test.sink = std::make_shared<capture::Sink>();
  test.stop = std::move(stop);
  // Two pointers: small enough for std::function to hold without
  // allocating. The scheduler and the slot outlive the thread (next() and
  // ~RunningTests join it first).
  auto body = [this, slot = &test] { run_on_its_thread(*slot); };
  auto thread = seams_.start_thread(record.name, body);
  if (thread) {
    test.thread = std::move(thread.value());
    // A test's warning counts from its first attempt.
    if (through_queue() && !again) {
      deadlines_.push_back({Clock::now() + seams_.warning_interval, position});
    }
  } else if (thread.error().kind() == platform::ErrorKind::WouldBlock) {
    // A thread limit is reached: run the test here instead.
    body();
  } else {
    live_->remove(position);
    return RunError(
        RunStopped{fmt::format("failed to spawn thread to run test: {}", thread.error().text())});
  }
  return {};
}

void Scheduler::run_on_its_thread(RunningTest& test) {
  if (!kQuietTestThreads && settings_.capture) test.sink = std::make_shared<capture::Sink>();
  const RunStopScope stop_scope(*test.stop);
  test.raised_after_result = execute_test(test.position, *test.record, settings_, test.sink,
                                          [this, slot = &test](FinishedTest finished) {
                                            slot->finished = std::move(finished);
                                            if (slot->through_queue) queue_->push(slot->position);
                                          });
  // Its home is gone: an interrupt need not wait for it any more.
  live_->settle(test.position);
}

RunResult<std::optional<FinishedTest>> Scheduler::next() {
  std::size_t position = 0;
  if (through_queue()) {
    auto waited = wait_for_result();
    if (!waited) return waited.error();
    if (!waited.value()) return std::optional<FinishedTest>();  // interrupted
    position = *waited.value();
  } else {
    if (live_->interrupted()) return std::optional<FinishedTest>();
    position = running_.first();
  }
  FinishedTest finished = running_.finish(position);
  live_->remove(position);
  // A test that an interrupt cut short is not reported.
  if (live_->interrupted()) return std::optional<FinishedTest>();
  return std::optional<FinishedTest>(std::move(finished));
}

// Waits for the next result; nothing when interrupted. While deadlines are
// pending, the wait ends at the earliest one too; every wait that ends
// sends the warnings due.
RunResult<std::optional<std::size_t>> Scheduler::wait_for_result() {
  while (true) {
    if (live_->interrupted()) return std::optional<std::size_t>();
    // Deadlines of tests that have finished are dropped from the front, so
    // that the queue holds about as many as run at once.
    while (!deadlines_.empty() && !running_.contains(deadlines_.front().second)) {
      deadlines_.pop_front();
    }
    if (deadlines_.empty()) return queue_->pop();
    auto finished = queue_->pop_until(deadlines_.front().first);
    // SIZE_MAX stands for "none": an optional here trips GCC's
    // maybe-uninitialized warning in optimised builds.
    const std::size_t finished_position = finished.value_or(SIZE_MAX);
    if (auto error = warn_about_overdue_tests(finished_position)) return *error;
    if (finished_position != SIZE_MAX) return std::optional<std::size_t>(finished_position);
  }
}

// Tells the listener of every test whose deadline passed and that is still
// running (the one that just finished is not), once.
std::optional<RunError> Scheduler::warn_about_overdue_tests(std::size_t just_finished) {
  const auto now = Clock::now();
  while (!deadlines_.empty() && deadlines_.front().first <= now) {
    const std::size_t position = deadlines_.front().second;
    deadlines_.pop_front();
    if (!running_.contains(position) || position == just_finished) continue;
    if (auto error = listener_.overdue(position)) return error;
  }
  return std::nullopt;
}

}  // namespace runner
