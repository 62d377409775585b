#pragma once

// The tests a run has started and not yet handed back: each one's thread,
// capture buffer, stop and result, in a place that stays put while its
// thread runs.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>

#include "capture.h"
#include "golden_runner/platform/run_stop.h"
#include "golden_runner/platform/thread.h"
#include "golden_runner/runner/reporter.h"
#include "golden_runner/runner/test.h"

namespace runner {

// A started test. Everything its thread needs is made here on the runner's
// thread, so that a test that does nothing allocates nothing on its own.
struct RunningTest {
  std::size_t position = 0;
  const TestRecord* record = nullptr;
  platform::Thread thread;              // empty when the test ran on the runner's thread
  std::shared_ptr<capture::Sink> sink;  // null without capture
  // Written by the test's thread before it hands over the result, read
  // after the join (or after the queue of finished tests gave its
  // position: the queue's lock orders the two).
  FinishedTest finished;
  // Written by the test's thread before it ends, read after the join.
  bool raised_after_result = false;
  // What ends the test's tool runs early (fail-fast, an interrupt, ...).
  std::optional<platform::RunStop> stop;
  // Whether the result goes through the queue of finished tests, rather
  // than reaching the runner through the join alone.
  bool through_queue = false;
};

// Tests still running when the run ends early (fail-fast, an I/O error)
// finish unobserved, but the run waits for them: the process exits right
// after, and a test cut short there would leave its home behind.
class RunningTests {
 public:
  RunningTests() = default;
  RunningTests(const RunningTests&) = delete;
  RunningTests& operator=(const RunningTests&) = delete;
  ~RunningTests() {
    for (auto& [position, test] : tests_) test.thread.join();
  }

  // A place for the test at `position` that stays put until finish().
  RunningTest& add(std::size_t position, const TestRecord& record) {
    RunningTest& test = tests_[position];
    test.position = position;
    test.record = &record;
    return test;
  }
  bool contains(std::size_t position) const { return tests_.contains(position); }
  std::size_t size() const { return tests_.size(); }
  bool empty() const { return tests_.empty(); }
  // The lowest position here (at one thread, the only test); not empty().
  std::size_t first() const { return tests_.begin()->first; }

  // Joins the test's thread, then forgets the test; gives its result, a
  // failure raised after an ok result counted in.
  FinishedTest finish(std::size_t position) {
    const auto found = tests_.find(position);
    RunningTest& test = found->second;
    test.thread.join();
    FinishedTest finished = std::move(test.finished);
    if (test.raised_after_result && finished.outcome.kind == TestOutcome::Kind::ok) {
      finished.outcome = TestOutcome::failed_with("panicked after reporting success");
    }
    tests_.erase(found);
    return finished;
  }

 private:
  std::map<std::size_t, RunningTest> tests_;
};

}  // namespace runner
