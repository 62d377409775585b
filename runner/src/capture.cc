#include "capture.h"

#include <exception>
#include <iostream>
#include <streambuf>
#include <thread>
#include <utility>

#include "golden_runner/platform/file.h"
#include "golden_runner/runner/run_stop.h"
#include "golden_runner/runner/test.h"
#include "live_runs.h"

namespace runner::capture {
namespace {

// The sink of the innermost Scope on this thread, kept in that Scope. A
// pointer, so that no thread_local needs a destructor: with emulated TLS
// (mingw) such destructors may run after the thread's storage is gone.
thread_local std::shared_ptr<Sink>* current = nullptr;

Sink* current_target() { return current != nullptr ? current->get() : nullptr; }

// Unbuffered, so that each write goes to the writing thread's destination
// at once and no state is shared between threads.
class DispatchingBuffer : public std::streambuf {
 public:
  explicit DispatchingBuffer(std::streambuf* real) : real_(real) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
  }

  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    if (Sink* sink = current_target()) {
      sink->append({bytes, static_cast<std::size_t>(count)});
      return count;
    }
    return real_->sputn(bytes, count);
  }

  int sync() override { return current_target() != nullptr ? 0 : real_->pubsync(); }

 private:
  std::streambuf* real_;
};

std::terminate_handler previous_terminate = nullptr;

void flush_capture_then_terminate() {
  if (current != nullptr) {
    if (const auto sink = std::move(*current)) platform::write_to_stdout(sink->contents());
  }
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

}  // namespace

void Sink::append(std::string_view bytes) {
  const std::lock_guard lock(mutex_);
  (shared_ ? tail_ : bytes_).append(bytes);
}

void Sink::append(std::initializer_list<std::string_view> pieces) {
  std::size_t total = 0;
  for (const std::string_view piece : pieces) total += piece.size();
  const std::lock_guard lock(mutex_);
  std::string& end = shared_ ? tail_ : bytes_;
  // Grown once to the exact size: a large failure text must not double it.
  if (end.capacity() < end.size() + total) end.reserve(end.size() + total);
  for (const std::string_view piece : pieces) end.append(piece);
}

void Sink::append_shared(std::string_view before, std::shared_ptr<std::string> shared,
                         std::string_view after) {
  const std::lock_guard lock(mutex_);
  if (shared_) flatten();
  bytes_.append(before);
  shared_ = std::move(shared);
  tail_.assign(after);
}

void Sink::flatten() {
  bytes_.reserve(bytes_.size() + shared_->size() + tail_.size());
  bytes_.append(*shared_);
  bytes_.append(tail_);
  shared_.reset();
  tail_.clear();
}

std::string Sink::take() {
  const std::lock_guard lock(mutex_);
  if (shared_ && shared_.use_count() == 1) {
    // Nothing else holds the message: it becomes the output, the few bytes
    // around it put in place (within the room its maker left, if any).
    std::string taken = std::move(*shared_);
    shared_.reset();
    taken.reserve(bytes_.size() + taken.size() + tail_.size());
    taken.insert(0, bytes_);
    taken.append(tail_);
    bytes_.clear();
    tail_.clear();
    return taken;
  }
  if (shared_) flatten();
  return std::exchange(bytes_, std::string());
}

std::string Sink::contents() const {
  const std::lock_guard lock(mutex_);
  if (!shared_) return bytes_;
  std::string text;
  text.reserve(bytes_.size() + shared_->size() + tail_.size());
  text.append(bytes_).append(*shared_).append(tail_);
  return text;
}

std::shared_ptr<Sink> current_sink() { return current != nullptr ? *current : nullptr; }

Scope::Scope(std::shared_ptr<Sink> sink) : sink_(std::move(sink)), previous_(current) {
  current = &sink_;
}

Scope::~Scope() { end(); }

void Scope::end() {
  if (!active_) return;
  active_ = false;
  current = previous_;
}

void install() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Never destroyed: threads left running at exit may still write.
    std::cout.rdbuf(new DispatchingBuffer(std::cout.rdbuf()));
    std::cerr.rdbuf(new DispatchingBuffer(std::cerr.rdbuf()));
    std::clog.rdbuf(new DispatchingBuffer(std::clog.rdbuf()));
    previous_terminate = std::set_terminate(&flush_capture_then_terminate);
  });
}

}  // namespace runner::capture

namespace runner {

std::thread start_captured_thread(std::function<void()> body) {
  return std::thread(
      [sink = capture::current_sink(), stop = current_run_stop(), body = std::move(body)] {
        const capture::Scope scope(sink);
        const RunStopScope stop_scope(stop);
        body();
      });
}

}  // namespace runner
