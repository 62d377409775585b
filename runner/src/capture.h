#pragma once

// Per-thread capture of standard output and standard error. A thread that
// captures has a sink; std::cout, std::cerr and std::clog write into it
// once install() has routed them through a dispatching stream buffer.
// Threads without a sink write through to the real streams.

#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "golden_runner/runner/large_text.h"

namespace runner::capture {

// One test's captured bytes, shared with the threads the test starts.
class Sink {
 public:
  void append(std::string_view bytes);
  // Appends the pieces as one write: no other writer comes between them.
  void append(std::initializer_list<std::string_view> pieces);
  // Appends `before`, `*shared` and `after` as one write, holding on to
  // `shared` instead of copying it: a failure's message may be hundreds of
  // megabytes, or made only when it is written.
  void append_shared(std::string_view before, std::shared_ptr<const LargeText> shared,
                     std::string_view after);
  // A copy of everything written so far, made whole.
  std::string contents() const;
  // Everything written so far, moved out.
  LargeText take();

 private:
  // A writer that fails while holding the lock leaves its bytes usable:
  // std::mutex has no poisoned state, and append is all-or-nothing.
  mutable std::mutex mutex_;
  LargeText bytes_;
};

// The calling thread's sink; null when the thread does not capture.
std::shared_ptr<Sink> current_sink();

// Makes `sink` the calling thread's capture destination for the scope's
// lifetime (or until end()), then restores the one before.
class Scope {
 public:
  explicit Scope(std::shared_ptr<Sink> sink);
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  void end();

 private:
  std::shared_ptr<Sink> sink_;
  std::shared_ptr<Sink>* previous_;  // the enclosing Scope's sink, if any
  bool active_ = true;
};

// Routes std::cout, std::cerr and std::clog through the dispatching
// buffers and wraps the terminate handler, so that a failure that cannot
// unwind first writes the failing thread's captured output to standard
// output and ends its capture, then calls the handler that was in place.
// Only the first call does anything.
void install();

}  // namespace runner::capture
