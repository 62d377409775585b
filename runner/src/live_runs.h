#pragma once

// The tests that are running and the one RunStop that their child-process
// runs share: what fail-fast, the I/O-error exit and an interrupt use to end
// them, without knowing how a process is ended.

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "golden_runner/platform/run_stop.h"

namespace runner {

// An interrupt that ended a run, with the tests that were running then.
struct Interruption {
  int signal_number = 0;
  std::string signal_name;
  std::vector<std::string> running;
};

// Used by the runner's thread and, for interrupt(), by the interrupt
// watcher's thread.
class LiveRuns {
 public:
  // A test starts: gives the run's RunStop for its tool runs (already
  // requested once the run is ending); nothing once interrupted, and then
  // the test must not start.
  std::optional<platform::RunStop> add(std::size_t position, std::string name);
  // Its body has ended on its thread (its home is removed); its result may
  // still be on the way.
  void settle(std::size_t position);
  // Its result has been handled (or it never ran).
  void remove(std::size_t position);
  // Whether no test's body is still going.
  bool settled() const;
  // The tests whose bodies are still going, in start order.
  std::vector<std::string> unsettled() const;

  // Ends the runs of every test still running, and of any added later.
  void end_all(const std::string& reason);

  // The first interrupt: records it, ends every run and calls the waker
  // (which wakes the runner's thread). Gives false for a later one, which
  // ends the runs still being ended at once, without their grace period.
  bool interrupt(int signal_number, std::string signal_name);
  std::optional<Interruption> interruption() const;
  bool interrupted() const;
  // When the first later interrupt came, if one has.
  std::optional<std::chrono::steady_clock::time_point> hurried_at() const;
  void set_waker(std::function<void()> waker);

 private:
  void end_all_locked(const std::string& reason);

  mutable std::mutex mutex_;
  struct Running {
    std::size_t position;  // start order
    std::string name;
    bool settled = false;
  };
  // Each running test, in no order: about as many as run at once.
  std::vector<Running> running_;
  // One for the whole run: ending it ends every run from then on, so a
  // test needs no stop of its own (nor an allocation for one).
  platform::RunStop stop_;
  std::optional<std::string> ended_;
  std::optional<Interruption> interruption_;
  std::optional<std::chrono::steady_clock::time_point> hurried_at_;
  std::function<void()> waker_;
};

// Makes `stop` the calling thread's current_run_stop() for the scope's
// lifetime, then restores the one before.
class RunStopScope {
 public:
  explicit RunStopScope(platform::RunStop stop);
  ~RunStopScope();
  RunStopScope(const RunStopScope&) = delete;
  RunStopScope& operator=(const RunStopScope&) = delete;

 private:
  platform::RunStop stop_;
  const platform::RunStop* previous_;
};

}  // namespace runner
