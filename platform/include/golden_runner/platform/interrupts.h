#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "golden_runner/platform/result.h"

namespace platform {

// A request from outside to end the process: SIGINT, SIGTERM, SIGHUP or
// SIGQUIT (Ctrl-C, Ctrl-Break or the console closing on Windows).
struct Interrupt {
  int number = 0;    // the signal's number
  std::string name;  // "SIGINT"
};

// How often `while_interrupted` is called once an interrupt has come.
inline constexpr std::chrono::milliseconds kInterruptTick{20};

// While it lives, interrupts no longer end the process: each one calls
// `on_interrupt` on the watcher's own thread (nothing else happens in a
// signal handler), in the order they came. Once one has come,
// `while_interrupted` (when given) is called there too, about every
// kInterruptTick, until the process ends or the watcher does: the caller's
// own clean-up may be stuck, and this thread can finish for it.
// A signal that was ignored when the watcher started (nohup, a shell's
// background job) stays ignored. The thread that starts it, and the threads
// that thread starts while it lives, do not take the signals themselves: a
// signal sent to one of them alone (raise) waits until the watcher ends.
// Move-only; ending it, on the thread that started it, stops watching and
// puts the previous handling back. One at a time per process.
class InterruptWatcher {
 public:
  static Result<InterruptWatcher> start(std::function<void(const Interrupt&)> on_interrupt,
                                        std::function<void()> while_interrupted = {});

  InterruptWatcher(InterruptWatcher&& other) noexcept;
  InterruptWatcher& operator=(InterruptWatcher&& other) noexcept;
  InterruptWatcher(const InterruptWatcher&) = delete;
  InterruptWatcher& operator=(const InterruptWatcher&) = delete;
  ~InterruptWatcher();

 private:
  struct State;  // the system's (interrupts-posix.cc, interrupts-win32.cc)
  struct Release {
    void operator()(State* state) const;
  };
  explicit InterruptWatcher(std::unique_ptr<State, Release> state);
  std::unique_ptr<State, Release> state_;
};

// Ends the process the way the interrupt would have without a watcher (the
// default action of the signal), so that a calling shell sees it.
[[noreturn]] void end_by_interrupt(const Interrupt& interrupt);

}  // namespace platform
