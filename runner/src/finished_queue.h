#pragma once

// Finished tests on their way to the runner's thread: many producers (the
// test threads), one consumer (the runner), which blocks until a result
// comes, a deadline passes or it is woken (an interrupt).

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "runner/reporter.h"

namespace runner {

class FinishedQueue {
 public:
  using Clock = std::chrono::steady_clock;

  void push(FinishedTest test) {
    {
      const std::lock_guard lock(mutex_);
      tests_.push_back(std::move(test));
    }
    ready_.notify_one();
  }

  // Any thread: ends the current wait and every later one at once.
  void wake() {
    {
      const std::lock_guard lock(mutex_);
      woken_ = true;
    }
    ready_.notify_one();
  }

  // Waits for the next finished test, without limit; nothing once woken.
  std::optional<FinishedTest> pop() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return woken_ || !tests_.empty(); });
    if (woken_) return std::nullopt;
    return take();
  }

  // Waits for the next finished test until `deadline`; nothing if none
  // came by then, or once woken.
  std::optional<FinishedTest> pop_until(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    ready_.wait_until(lock, deadline, [&] { return woken_ || !tests_.empty(); });
    if (woken_ || tests_.empty()) return std::nullopt;
    return take();
  }

 private:
  FinishedTest take() {
    FinishedTest test = std::move(tests_.front());
    tests_.pop_front();
    return test;
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<FinishedTest> tests_;
  bool woken_ = false;
};

}  // namespace runner
