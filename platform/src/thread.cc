/*
 * Joins a running thread before its handle is destroyed or overwritten; a null state_ marks a
 * handle with no thread.
 */
#include "golden_runner/platform/thread.h"

#include <utility>

#include "thread_system.h"

namespace platform {

Thread::Thread(State* state) : state_(state) {}
Thread::Thread() noexcept = default;
Thread::Thread(Thread&& other) noexcept = default;

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    if (joinable()) join();
    state_ = std::move(other.state_);
  }
  return *this;
}

Thread::~Thread() {
  if (joinable()) join();
}

bool Thread::joinable() const { return state_ != nullptr; }

void Thread::join() {
  if (!state_) return;
  thread_system::join(*state_);
  // Makes joinable() false, so that a later join or the destructor does nothing.
  state_.reset();
}

}  // namespace platform
