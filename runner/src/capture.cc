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

// A failure's message, shared with the Failure that carries it.
class SharedText final : public TextSource {
 public:
  explicit SharedText(std::shared_ptr<const LargeText> text) : text_(std::move(text)) {}
  std::uint64_t size() const override { return text_->size(); }
  void write(const PieceSink& sink) const override { text_->write(sink); }

 private:
  std::shared_ptr<const LargeText> text_;
};

}  // namespace

void Sink::append(std::string_view bytes) {
  const std::lock_guard lock(mutex_);
  bytes_.append(bytes);
}

void Sink::append(std::initializer_list<std::string_view> pieces) {
  const std::lock_guard lock(mutex_);
  for (const std::string_view piece : pieces) bytes_.append(piece);
}

void Sink::append_shared(std::string_view before, std::shared_ptr<const LargeText> shared,
                         std::string_view after) {
  const std::lock_guard lock(mutex_);
  bytes_.append(before);
  bytes_.append(std::make_shared<SharedText>(std::move(shared)));
  bytes_.append(after);
}

LargeText Sink::take() {
  const std::lock_guard lock(mutex_);
  return std::exchange(bytes_, LargeText());
}

std::string Sink::contents() const {
  const std::lock_guard lock(mutex_);
  return bytes_.str();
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
