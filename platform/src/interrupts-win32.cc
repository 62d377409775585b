#include "golden_runner/platform/interrupts.h"

#include <windows.h>

#include <cstdlib>
#include <mutex>
#include <utility>

namespace platform {
namespace {

// The console calls the handler on a thread of its own, never in the
// middle of another thread's work, so it may call the runner directly.
std::mutex handler_mutex;
std::function<void(const Interrupt&)>* current_handler = nullptr;
std::function<void()>* current_while_interrupted = nullptr;
bool interrupted = false;  // under handler_mutex

BOOL WINAPI on_console_event(DWORD event) {
  Interrupt interrupt;
  switch (event) {
    case CTRL_C_EVENT:
      interrupt = {static_cast<int>(event), "Ctrl-C"};
      break;
    case CTRL_BREAK_EVENT:
      interrupt = {static_cast<int>(event), "Ctrl-Break"};
      break;
    case CTRL_CLOSE_EVENT:
      interrupt = {static_cast<int>(event), "console close"};
      break;
    default:
      return FALSE;
  }
  bool first = false;
  {
    const std::lock_guard lock(handler_mutex);
    if (current_handler == nullptr) return FALSE;
    (*current_handler)(interrupt);
    first = !interrupted;
    interrupted = true;
  }
  // The first event's thread goes on calling the watcher's follow-up until
  // the process ends or the watcher does.
  while (first) {
    Sleep(static_cast<DWORD>(kInterruptTick.count()));
    const std::lock_guard lock(handler_mutex);
    if (current_while_interrupted == nullptr) break;
    if (*current_while_interrupted) (*current_while_interrupted)();
  }
  // After a console close the process ends when this handler returns:
  // waiting here gives the clean-up (which ends the process itself) its
  // time, up to the system's limit of a few seconds.
  if (event == CTRL_CLOSE_EVENT) Sleep(INFINITE);
  return TRUE;
}

}  // namespace

struct InterruptWatcher::State {
  std::function<void(const Interrupt&)> on_interrupt;
  std::function<void()> while_interrupted;

  ~State() {
    SetConsoleCtrlHandler(&on_console_event, FALSE);
    const std::lock_guard lock(handler_mutex);
    if (current_handler == &on_interrupt) current_handler = nullptr;
    if (current_while_interrupted == &while_interrupted) current_while_interrupted = nullptr;
  }
};

void InterruptWatcher::Release::operator()(State* state) const { delete state; }

Result<InterruptWatcher> InterruptWatcher::start(std::function<void(const Interrupt&)> on_interrupt,
                                                 std::function<void()> while_interrupted) {
  std::unique_ptr<State, Release> state(new State);
  state->on_interrupt = std::move(on_interrupt);
  state->while_interrupted = std::move(while_interrupted);
  {
    const std::lock_guard lock(handler_mutex);
    current_handler = &state->on_interrupt;
    current_while_interrupted = &state->while_interrupted;
    interrupted = false;
  }
  if (!SetConsoleCtrlHandler(&on_console_event, TRUE)) return Error::last_os_error();
  return InterruptWatcher(std::move(state));
}

void end_by_interrupt(const Interrupt&) {
  // The status of a console program ended by Ctrl-C.
  ExitProcess(STATUS_CONTROL_C_EXIT);
  std::_Exit(1);  // not reached
}

}  // namespace platform
