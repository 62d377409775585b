#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "golden_runner/platform/result.h"

namespace platform {

// A joinable thread started by start_thread. Move-only; a Thread that is
// still joinable when destroyed is joined.
class Thread {
 public:
  Thread() noexcept;
  Thread(Thread&& other) noexcept;
  Thread& operator=(Thread&& other) noexcept;
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;
  ~Thread();

  bool joinable() const;
  void join();

  struct State;
  // Lets go of the State, which the running thread holds too.
  struct Release {
    void operator()(State* state) const;
  };

 private:
  explicit Thread(State* state);
  std::unique_ptr<State, Release> state_;
  friend Result<Thread> start_thread(std::string name, std::function<void()> body);
};

// Starts a thread whose name is `name`. The OS may truncate the name it
// shows (Linux keeps 15 bytes); current_thread_name() on the new thread
// always gives it in full. A refusal because a thread limit is reached has
// the kind WouldBlock. `body` must not throw: an exception escaping it ends
// the process (std::terminate).
Result<Thread> start_thread(std::string name, std::function<void()> body);

// The calling thread's full name: the name given to start_thread, "main" on
// the process's first thread, nothing for other threads.
std::optional<std::string> current_thread_name();

// The kernel's numeric id of the calling thread.
std::uint64_t current_thread_id();

// How many threads the process may run at once (its CPU affinity), if known.
std::optional<std::size_t> available_parallelism();

}  // namespace platform
