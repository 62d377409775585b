#pragma once

// Watching a running child: both output streams, the wake-up of a stop
// request and the child's exit, with one poll; ending its process group.

#include <sys/types.h>

#include <chrono>
#include <optional>

#include "fd-posix.h"
#include "golden_runner/platform/run_stop.h"
#include "process_pipes-posix.h"

namespace platform::child_process {

using Clock = std::chrono::steady_clock;

enum class Ending { done, stopped, timed_out };

// What ends a wait early besides the deadline: a stop request (the run is
// to end) or a hurry (its grace period is cut short).
enum class Until { stop, hurry };

// Everything a run waits on, with one poll: both output streams (drained
// together, so neither fills up while the other is read), the input still
// to be written, the wake-up of a stop request and, where the system gives
// one, the child's exit.
class RunWatch {
 public:
  // `stop` may be null (nothing ends the run but its deadline); `wake_fd`
  // is the non-blocking read end of the pipe its stop callbacks write to.
  RunWatch(StreamReader& out, StreamReader& err, InputWriter& input, const RunStop* stop,
           int wake_fd, Fd exit_fd)
      : readers_{&out, &err},
        input_(input),
        stop_(stop),
        wake_fd_(wake_fd),
        exit_fd_(std::move(exit_fd)) {}

  // Waits until both streams have ended and the child has exited (when
  // that can be watched), or the run's stop says `until`, or the deadline
  // passes.
  Ending wait(std::optional<Clock::time_point> deadline, Until until);

  // Whether done also means that the child exited.
  bool sees_exit() const { return exit_fd_.get() >= 0; }

  void give_up_streams() {
    for (StreamReader* reader : readers_) reader->give_up();
    input_.give_up();
  }

 private:
  bool wanted(Until until) const;
  void drain_wake_ups() const;

  StreamReader* readers_[2];
  InputWriter& input_;
  const RunStop* stop_;
  int wake_fd_;
  Fd exit_fd_;
  bool exited_ = false;
};

// A descriptor that becomes readable when the child exits; none where the
// kernel has no pidfd_open (the run then learns of the exit from waitpid).
Fd exit_descriptor(pid_t pid);

// Ends the child's process group: SIGTERM, then kStopGrace for the child
// to exit and its streams to close (cut short by a hurry), then SIGKILL to
// the whole group in any case: a member that ignores SIGTERM outlives a
// leader that obeyed it. The child is not reaped yet, so its pid still
// names the group and no other. A process that left the group keeps the
// streams open; after a short last wait they are given up.
void end_process_group(pid_t pid, RunWatch& watch);

// Where a stop request reaches a run: one byte on the run's wake-up pipe,
// written from the requesting thread.
struct WakeWriter {
  int fd;
  void operator()() const noexcept;
};

}  // namespace platform::child_process
