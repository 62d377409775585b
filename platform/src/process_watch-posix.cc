#include "process_watch-posix.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "process_common.h"

namespace platform::child_process {
namespace {

// How often a wait looks at its RunStop without a wake-up: a wake-up byte
// that could not be written must not leave a run that nobody ends.
constexpr std::chrono::milliseconds kStopCheck{100};

// Milliseconds for poll until `deadline`, rounded up; -1 without one.
int poll_timeout(std::optional<Clock::time_point> deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INT_MAX));
}

}  // namespace

Ending RunWatch::wait(std::optional<Clock::time_point> deadline, Until until) {
  for (;;) {
    if (wanted(until)) return Ending::stopped;
    pollfd polled[5];
    nfds_t count = 0;
    for (StreamReader* reader : readers_) {
      if (reader->fd() >= 0) polled[count++] = pollfd{reader->fd(), POLLIN, 0};
    }
    // Input nobody will read any more (the child exited, its output ended)
    // is not waited for: only a process it left behind could take it.
    if (count == 0 && exited_) input_.give_up();
    const nfds_t input_slot = count;
    if (input_.fd() >= 0) polled[count++] = pollfd{input_.fd(), POLLOUT, 0};
    const bool watching_exit = exit_fd_.get() >= 0 && !exited_;
    if (count == 0 && !watching_exit) return Ending::done;
    const nfds_t exit_slot = count;
    if (watching_exit) polled[count++] = pollfd{exit_fd_.get(), POLLIN, 0};
    const nfds_t wake_slot = count;
    if (stop_ != nullptr && wake_fd_ >= 0) polled[count++] = pollfd{wake_fd_, POLLIN, 0};

    int timeout = poll_timeout(deadline);
    if (stop_ != nullptr && (timeout < 0 || timeout > kStopCheck.count())) {
      timeout = static_cast<int>(kStopCheck.count());
    }
    const int ready = ::poll(polled, count, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Ending::done;  // not expected with valid descriptors
    }
    if (ready == 0) {
      if (deadline && Clock::now() >= *deadline) return Ending::timed_out;
      continue;
    }
    // What ends the wait is the RunStop's state; the bytes only wake.
    if (wake_slot < count && polled[wake_slot].revents != 0) drain_wake_ups();
    if (watching_exit && polled[exit_slot].revents != 0) exited_ = true;
    if (input_slot < exit_slot && polled[input_slot].revents != 0) input_.write_some();
    for (StreamReader* reader : readers_) {
      for (nfds_t i = 0; i < input_slot; ++i) {
        if (polled[i].fd == reader->fd() && polled[i].revents != 0) reader->read_some();
      }
    }
  }
}

bool RunWatch::wanted(Until until) const {
  if (stop_ == nullptr) return false;
  return until == Until::stop ? stop_->requested() : stop_->hurried();
}

void RunWatch::drain_wake_ups() const {
  char bytes[16];
  while (::read(wake_fd_, bytes, sizeof bytes) > 0) {
  }
}

Fd exit_descriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  return Fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
#else
  (void)pid;
  return Fd();
#endif
}

void end_process_group(pid_t pid, RunWatch& watch) {
  constexpr std::chrono::milliseconds kLastWait{250};
  ::kill(-pid, SIGTERM);
  const bool ended =
      watch.wait(Clock::now() + kStopGrace, Until::hurry) == Ending::done && watch.sees_exit();
  ::kill(-pid, SIGKILL);
  if (ended) return;
  ::kill(pid, SIGKILL);  // in case it moved to a group of its own
  (void)watch.wait(Clock::now() + kLastWait, Until::hurry);
  watch.give_up_streams();
}

void WakeWriter::operator()() const noexcept {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
}

}  // namespace platform::child_process
