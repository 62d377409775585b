#include "platform/interrupts.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <thread>
#include <utility>

namespace platform {
namespace {

constexpr std::array<std::pair<int, const char*>, 3> kWatched = {
    {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}}};

// The write end of the self-pipe: the one thing the handler touches. Set
// before the handlers are installed, cleared after they are removed.
volatile sig_atomic_t signal_pipe_write = -1;

extern "C" void on_signal(int number) {
  const int saved_errno = errno;
  const int fd = signal_pipe_write;
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  }
  errno = saved_errno;
}

std::string name_of(int number) {
  for (const auto& [watched, name] : kWatched) {
    if (watched == number) return name;
  }
  return "signal " + std::to_string(number);
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

struct InterruptWatcher::State {
  int signals[2] = {-1, -1};  // the self-pipe: the handler writes signal numbers
  int quit[2] = {-1, -1};     // a byte here ends the watcher's thread
  struct sigaction previous[kWatched.size()] = {};
  std::thread thread;

  ~State() {
    if (thread.joinable()) {
      const char byte = 0;
      [[maybe_unused]] const ssize_t written = ::write(quit[1], &byte, 1);
      thread.join();
    }
    for (std::size_t i = 0; i < kWatched.size(); ++i) {
      ::sigaction(kWatched[i].first, &previous[i], nullptr);
    }
    signal_pipe_write = -1;
    for (int* fd : {&signals[0], &signals[1], &quit[0], &quit[1]}) close_fd(*fd);
  }

  void watch(const std::function<void(const Interrupt&)>& on_interrupt) const {
    for (;;) {
      pollfd polled[2] = {{signals[0], POLLIN, 0}, {quit[0], POLLIN, 0}};
      if (::poll(polled, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (polled[1].revents != 0) return;
      unsigned char number = 0;
      if (::read(signals[0], &number, 1) == 1) on_interrupt(Interrupt{number, name_of(number)});
    }
  }
};

void InterruptWatcher::Release::operator()(State* state) const { delete state; }

Result<InterruptWatcher> InterruptWatcher::start(
    std::function<void(const Interrupt&)> on_interrupt) {
  std::unique_ptr<State, Release> state(new State);
  if (::pipe2(state->signals, O_CLOEXEC | O_NONBLOCK) != 0 ||
      ::pipe2(state->quit, O_CLOEXEC) != 0) {
    return Error::last_os_error();
  }
  // Only the write end must not block (a handler never waits); the thread
  // waits with poll.
  ::fcntl(state->signals[0], F_SETFL, 0);
  state->thread = std::thread([raw = state.get(), on_interrupt = std::move(on_interrupt)] {
    raw->watch(on_interrupt);
  });
  signal_pipe_write = state->signals[1];
  struct sigaction action = {};
  action.sa_handler = &on_signal;
  ::sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kWatched.size(); ++i) {
    ::sigaction(kWatched[i].first, &action, &state->previous[i]);
  }
  return InterruptWatcher(std::move(state));
}

void end_by_interrupt(const Interrupt& interrupt) {
  ::signal(interrupt.number, SIG_DFL);
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, interrupt.number);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(interrupt.number);
  // Not reached for the three watched signals; the shell's convention else.
  std::_Exit(128 + interrupt.number);
}

}  // namespace platform
