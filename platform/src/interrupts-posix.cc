#include "golden_runner/platform/interrupts.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <utility>

#include "broken_pipe_state-posix.h"
#include "golden_runner/platform/thread.h"

namespace platform {
namespace {

// SIGQUIT (Ctrl-\\) too: it asks for an end as the others do, and ending by
// it at once would leave the tools running and their homes behind. The
// process still ends by it, core dump and all, once the tools are ended.
constexpr std::array<std::pair<int, const char*>, 4> kWatched = {
    {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}}};

// How long the watcher sleeps without a wake-up before it looks at the
// counts anyway: a wake-up byte that could not be written loses no signal.
constexpr std::chrono::milliseconds kBackstop{250};

// What the handler records. The counts and the first signal are the truth;
// the self-pipe only wakes the watcher. Lock-free atomics are safe in a
// handler.
std::array<std::atomic<unsigned>, kWatched.size()> received;
std::atomic<int> first_received{0};
static_assert(std::atomic<unsigned>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

// The write end of the self-pipe. Set before the handlers are installed,
// cleared after they are removed.
volatile sig_atomic_t signal_pipe_write = -1;

extern "C" void on_signal(int number) {
  const int saved_errno = errno;
  for (std::size_t i = 0; i < kWatched.size(); ++i) {
    if (kWatched[i].first == number) received[i].fetch_add(1);
  }
  int none = 0;
  first_received.compare_exchange_strong(none, number);
  const int fd = signal_pipe_write;
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  }
  errno = saved_errno;
}

void close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

}  // namespace

struct InterruptWatcher::State {
  int signals[2] = {-1, -1};  // the self-pipe: the handler writes a byte per signal
  int quit[2] = {-1, -1};     // closing the write end ends the watcher's thread
  struct sigaction previous[kWatched.size()] = {};
  bool installed[kWatched.size()] = {};
  // The handled signals, blocked in the starting thread and the threads it
  // starts: only the watcher's thread takes them. A thread stuck in a call
  // that a signal cannot interrupt (a write to a stalled reader, under
  // some sanitizers' runtimes) never delays one.
  sigset_t blocked = {};
  std::function<void(const Interrupt&)> on_interrupt;
  std::function<void()> while_interrupted;
  Thread thread;

  ~State() {
    // A close cannot fail to wake the thread the way a lost byte could.
    close_fd(quit[1]);
    if (thread.joinable()) thread.join();
    for (std::size_t i = 0; i < kWatched.size(); ++i) {
      if (installed[i]) ::sigaction(kWatched[i].first, &previous[i], nullptr);
    }
    // One that came after the watcher's thread ended is pending here, and
    // now acts as it would have without a watcher.
    broken_pipe::unblock_for_thread_and_new_threads(blocked);
    signal_pipe_write = -1;
    for (int* fd : {&signals[0], &signals[1], &quit[0]}) close_fd(*fd);
  }

  void watch() {
    std::array<unsigned, kWatched.size()> seen = {};
    bool interrupted = false;
    for (;;) {
      const auto wait = interrupted && while_interrupted ? kInterruptTick : kBackstop;
      pollfd polled[2] = {{signals[0], POLLIN, 0}, {quit[0], POLLIN, 0}};
      const int ready = ::poll(polled, 2, static_cast<int>(wait.count()));
      if (ready < 0 && errno != EINTR) std::this_thread::sleep_for(kInterruptTick);
      if (ready > 0 && polled[1].revents != 0) return;
      if (ready > 0 && polled[0].revents != 0) {
        unsigned char bytes[64];
        [[maybe_unused]] const ssize_t drained = ::read(signals[0], bytes, sizeof bytes);
      }
      // The first signal is handed on first, whatever the order of the
      // others.
      const int first = first_received.load();
      for (std::size_t i = 0; i < kWatched.size(); ++i) {
        if (kWatched[i].first == first && seen[i] == 0 && received[i].load() > 0) {
          seen[i] = 1;
          interrupted = true;
          on_interrupt(Interrupt{kWatched[i].first, kWatched[i].second});
        }
      }
      for (std::size_t i = 0; i < kWatched.size(); ++i) {
        while (seen[i] < received[i].load()) {
          ++seen[i];
          interrupted = true;
          on_interrupt(Interrupt{kWatched[i].first, kWatched[i].second});
        }
      }
      if (interrupted && while_interrupted) while_interrupted();
    }
  }
};

void InterruptWatcher::Release::operator()(State* state) const { delete state; }

Result<InterruptWatcher> InterruptWatcher::start(std::function<void(const Interrupt&)> on_interrupt,
                                                 std::function<void()> while_interrupted) {
  std::unique_ptr<State, Release> state(new State);
  ::sigemptyset(&state->blocked);
  state->on_interrupt = std::move(on_interrupt);
  state->while_interrupted = std::move(while_interrupted);
  // Both ends of the self-pipe are non-blocking: a handler never waits, and
  // the watcher drains what is there.
  if (::pipe2(state->signals, O_CLOEXEC | O_NONBLOCK) != 0 ||
      ::pipe2(state->quit, O_CLOEXEC) != 0) {
    return Error::last_os_error();
  }
  for (auto& count : received) count.store(0);
  first_received.store(0);
  auto thread = start_thread("interrupts", [raw = state.get()] { raw->watch(); });
  if (!thread) return thread.error();
  state->thread = std::move(thread.value());
  signal_pipe_write = state->signals[1];
  struct sigaction action = {};
  action.sa_handler = &on_signal;
  // One handler at a time: a second signal does not overtake the first in
  // the counts.
  ::sigemptyset(&action.sa_mask);
  for (const auto& [number, name] : kWatched) ::sigaddset(&action.sa_mask, number);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < kWatched.size(); ++i) {
    struct sigaction current = {};
    if (::sigaction(kWatched[i].first, nullptr, &current) != 0) continue;
    // Ignored by whoever started us: it stays so.
    if (current.sa_handler == SIG_IGN) continue;
    state->installed[i] = ::sigaction(kWatched[i].first, &action, &state->previous[i]) == 0;
    if (state->installed[i]) ::sigaddset(&state->blocked, kWatched[i].first);
  }
  broken_pipe::block_for_thread_and_new_threads(state->blocked);
  return InterruptWatcher(std::move(state));
}

void end_by_interrupt(const Interrupt& interrupt) {
  ::signal(interrupt.number, SIG_DFL);
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, interrupt.number);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(interrupt.number);
  // Not reached for the watched signals; the shell's convention else.
  std::_Exit(128 + interrupt.number);
}

}  // namespace platform
