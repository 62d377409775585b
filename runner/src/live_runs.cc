#include "live_runs.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "golden_runner/runner/run_stop.h"

namespace runner {
namespace {

// A plain pointer to the innermost scope's stop: a thread_local with a
// destructor would register an exit handler on every test thread (an
// allocation each), and mingw's emulated TLS frees it too early.
thread_local const platform::RunStop* current_stop = nullptr;

}  // namespace

platform::RunStop current_run_stop() {
  // Outside every scope nothing can end the thread's runs: a stop that is
  // never requested.
  return current_stop != nullptr ? *current_stop : platform::RunStop();
}

RunStopScope::RunStopScope(platform::RunStop stop)
    : stop_(std::move(stop)), previous_(current_stop) {
  current_stop = &stop_;
}

RunStopScope::~RunStopScope() { current_stop = previous_; }

std::optional<platform::RunStop> LiveRuns::add(std::size_t position, std::string name) {
  const std::lock_guard lock(mutex_);
  // Under the same lock as interrupt(): a test either counts among the
  // running ones that the interrupt waits for, or never starts.
  if (interruption_) return std::nullopt;
  running_.push_back(Running{position, std::move(name)});
  return stop_;
}

void LiveRuns::settle(std::size_t position) {
  const std::lock_guard lock(mutex_);
  for (Running& test : running_) {
    if (test.position == position) test.settled = true;
  }
}

void LiveRuns::remove(std::size_t position) {
  const std::lock_guard lock(mutex_);
  const auto found = std::find_if(running_.begin(), running_.end(),
                                  [&](const Running& test) { return test.position == position; });
  if (found == running_.end()) return;
  *found = std::move(running_.back());
  running_.pop_back();
}

bool LiveRuns::settled() const {
  const std::lock_guard lock(mutex_);
  return std::all_of(running_.begin(), running_.end(),
                     [](const Running& test) { return test.settled; });
}

std::vector<std::string> LiveRuns::unsettled() const {
  std::vector<Running> going;
  {
    const std::lock_guard lock(mutex_);
    std::copy_if(running_.begin(), running_.end(), std::back_inserter(going),
                 [](const Running& test) { return !test.settled; });
  }
  std::sort(going.begin(), going.end(),
            [](const Running& a, const Running& b) { return a.position < b.position; });
  std::vector<std::string> names;
  for (auto& test : going) names.push_back(std::move(test.name));
  return names;
}

void LiveRuns::end_all(const std::string& reason) {
  const std::lock_guard lock(mutex_);
  end_all_locked(reason);
}

void LiveRuns::end_all_locked(const std::string& reason) {
  if (!ended_) ended_ = reason;
  stop_.request(*ended_);
}

bool LiveRuns::interrupt(int signal_number, std::string signal_name) {
  std::function<void()> waker;
  {
    const std::lock_guard lock(mutex_);
    if (interruption_) {
      stop_.hurry(*ended_);
      if (!hurried_at_) hurried_at_ = std::chrono::steady_clock::now();
      return false;
    }
    Interruption interruption{signal_number, std::move(signal_name), {}};
    auto running = running_;
    std::sort(running.begin(), running.end(),
              [](const Running& a, const Running& b) { return a.position < b.position; });
    for (auto& test : running) interruption.running.push_back(std::move(test.name));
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

std::optional<std::chrono::steady_clock::time_point> LiveRuns::hurried_at() const {
  const std::lock_guard lock(mutex_);
  return hurried_at_;
}

void LiveRuns::set_waker(std::function<void()> waker) {
  const std::lock_guard lock(mutex_);
  waker_ = std::move(waker);
}

}  // namespace runner
