#pragma once

// Positions of finished tests on their way to the runner's thread when more
// than one test runs at once: many producers (the test threads), one
// consumer (the runner), which blocks until a result comes, a deadline
// passes or it is woken (an interrupt). The results themselves wait in the
// runner's own place for each running test. At one thread the runner joins
// the test's thread instead: one wake-up rather than two.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <vector>

namespace runner {

class FinishedQueue {
 public:
  using Clock = std::chrono::steady_clock;

  // Room for `count` waiting positions, made by the caller's thread: no more
  // can wait than tests run at once, so a push never allocates on a test's
  // thread.
  void reserve(std::size_t count) {
    const std::lock_guard lock(mutex_);
    positions_.reserve(count);
  }

  void push(std::size_t position) {
    {
      const std::lock_guard lock(mutex_);
      positions_.push_back(position);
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
  std::optional<std::size_t> pop() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return woken_ || next_ < positions_.size(); });
    if (woken_) return std::nullopt;
    return take();
  }

  // Waits for the next finished test until `deadline`; nothing if none
  // came by then, or once woken.
  std::optional<std::size_t> pop_until(Clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    ready_.wait_until(lock, deadline, [&] { return woken_ || next_ < positions_.size(); });
    if (woken_ || next_ == positions_.size()) return std::nullopt;
    return take();
  }

 private:
  std::size_t take() {
    const std::size_t position = positions_[next_++];
    // Emptied: start again at the front, keeping the room.
    if (next_ == positions_.size()) {
      positions_.clear();
      next_ = 0;
    }
    return position;
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::vector<std::size_t> positions_;
  std::size_t next_ = 0;  // the first position not taken yet
  bool woken_ = false;
};

}  // namespace runner
