#include "live_runs.h"

#include <utility>

#include "runner/run_stop.h"

namespace runner {
namespace {

thread_local std::optional<platform::RunStop> current_stop;

}  // namespace

platform::RunStop current_run_stop() {
  if (!current_stop) current_stop.emplace();
  return *current_stop;
}

RunStopScope::RunStopScope(platform::RunStop stop) : previous_(std::move(current_stop)) {
  current_stop = std::move(stop);
}

RunStopScope::~RunStopScope() { current_stop = std::move(previous_); }

platform::RunStop LiveRuns::add(std::size_t position, std::string name) {
  platform::RunStop stop;
  const std::lock_guard lock(mutex_);
  if (ended_) stop.request(*ended_);
  running_.insert_or_assign(position, std::pair{std::move(name), stop});
  return stop;
}

void LiveRuns::remove(std::size_t position) {
  const std::lock_guard lock(mutex_);
  running_.erase(position);
}

void LiveRuns::end_all(const std::string& reason) {
  const std::lock_guard lock(mutex_);
  end_all_locked(reason);
}

void LiveRuns::end_all_locked(const std::string& reason) {
  if (!ended_) ended_ = reason;
  for (auto& [position, test] : running_) test.second.request(*ended_);
}

bool LiveRuns::interrupt(int signal_number, std::string signal_name) {
  std::function<void()> waker;
  {
    const std::lock_guard lock(mutex_);
    if (interruption_) return false;
    Interruption interruption{signal_number, std::move(signal_name), {}};
    for (const auto& [position, test] : running_) interruption.running.push_back(test.first);
    end_all_locked("interrupted by " + interruption.signal_name);
    interruption_ = std::move(interruption);
    waker = waker_;
  }
  if (waker) waker();
  return true;
}

std::optional<Interruption> LiveRuns::interruption() const {
  const std::lock_guard lock(mutex_);
  return interruption_;
}

bool LiveRuns::interrupted() const {
  const std::lock_guard lock(mutex_);
  return interruption_.has_value();
}

void LiveRuns::set_waker(std::function<void()> waker) {
  const std::lock_guard lock(mutex_);
  waker_ = std::move(waker);
}

}  // namespace runner
