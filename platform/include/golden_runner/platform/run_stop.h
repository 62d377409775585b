#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace platform {

// Ends runs of child processes from another thread. Copies share one
// state: a test hands it to each of its runs while the runner keeps a copy
// to end them. Once stopped, it stays stopped: a run that is going ends,
// and a run started later ends at once.
class RunStop {
 public:
  RunStop() : state_(std::make_shared<State>()) {}

  // Any thread, any number of times; the first reason is kept.
  void request(std::string reason) const {
    {
      const std::lock_guard lock(state_->mutex);
      if (state_->reason) return;
      state_->reason = std::move(reason);
    }
    state_->source.request_stop();
  }

  bool requested() const { return state_->source.stop_requested(); }

  // Any thread: the runs that are being ended skip what is left of their
  // grace period (a second interrupt). Implies request().
  void hurry(std::string reason) const {
    request(std::move(reason));
    state_->hurry.request_stop();
  }
  bool hurried() const { return state_->hurry.stop_requested(); }

  // Why it was stopped; empty before request().
  std::optional<std::string> reason() const {
    const std::lock_guard lock(state_->mutex);
    return state_->reason;
  }

  // For the platform's run: a std::stop_callback on this token runs on the
  // requesting thread (or at once, when the stop came first).
  std::stop_token token() const { return state_->source.get_token(); }
  std::stop_token hurry_token() const { return state_->hurry.get_token(); }

 private:
  struct State {
    std::stop_source source;
    std::stop_source hurry;
    mutable std::mutex mutex;
    std::optional<std::string> reason;
  };
  std::shared_ptr<State> state_;
};

}  // namespace platform
