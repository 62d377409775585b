#pragma once

// The floors' hand-over of a finished test to the main thread: a mutex, a
// condition variable and the finished tests' indexes in order.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

namespace bench {

class ResultQueue {
 public:
  void push(std::size_t index) {
    {
      std::lock_guard lock(mutex_);
      indexes_.push_back(index);
    }
    ready_.notify_one();
  }

  std::size_t pop() {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [this] { return !indexes_.empty(); });
    const std::size_t index = indexes_.front();
    indexes_.pop_front();
    return index;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::size_t> indexes_;
};

}  // namespace bench
