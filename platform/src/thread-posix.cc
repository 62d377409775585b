#include "platform/thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "broken_pipe_state.h"

namespace platform {
namespace {

// Linux keeps at most 15 bytes of a thread's name (plus the terminator).
constexpr std::size_t kOsNameBytes = 15;

// The full name given to start_thread; the OS keeps only a prefix.
thread_local std::optional<std::string> full_name;

struct StartData {
  std::string name;
  std::function<void()> body;
};

// The longest prefix of `name` that fits the OS limit without splitting a
// UTF-8 sequence or running into an embedded NUL.
std::string os_name(const std::string& name) {
  std::string shown = name.substr(0, name.find('\0'));
  if (shown.size() <= kOsNameBytes) return shown;
  std::size_t cut = kOsNameBytes;
  // Back off over continuation bytes (10xxxxxx) to the start of a sequence.
  while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
  return shown.substr(0, cut);
}

void* thread_start(void* raw) {
  std::unique_ptr<StartData> data(static_cast<StartData*>(raw));
  pthread_setname_np(pthread_self(), os_name(data->name).c_str());
  full_name = std::move(data->name);
  std::function<void()> body = std::move(data->body);
  data.reset();
  body();
  return nullptr;
}

}  // namespace

struct Thread::State {
  pthread_t handle{};
};

Thread::Thread(std::unique_ptr<State> state) : state_(std::move(state)) {}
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
  pthread_join(state_->handle, nullptr);
  state_.reset();
}

void Thread::detach() {
  if (!state_) return;
  pthread_detach(state_->handle);
  state_.reset();
}

Result<Thread> start_thread(std::string name, std::function<void()> body) {
  auto data = std::make_unique<StartData>(StartData{std::move(name), std::move(body)});
  auto state = std::make_unique<Thread::State>();
  // Under a BrokenPipeBlock the new thread starts with the mask from before
  // it, instead of inheriting the block.
  pthread_attr_t attributes;
  pthread_attr_t* chosen = nullptr;
  if (const sigset_t* mask = broken_pipe::mask_before_block()) {
    if (pthread_attr_init(&attributes) == 0) {
      chosen = &attributes;
      pthread_attr_setsigmask_np(chosen, mask);
    }
  }
  const int code = pthread_create(&state->handle, chosen, &thread_start, data.get());
  if (chosen != nullptr) pthread_attr_destroy(chosen);
  if (code != 0) return Error::from_errno(code);
  data.release();  // the new thread owns it now
  return Thread(std::move(state));
}

std::optional<std::string> current_thread_name() {
  if (full_name) return full_name;
  if (static_cast<pid_t>(current_thread_id()) == getpid()) return std::string("main");
  return std::nullopt;
}

std::uint64_t current_thread_id() { return static_cast<std::uint64_t>(syscall(SYS_gettid)); }

std::optional<std::size_t> available_parallelism() {
  // Grow the set until it holds every CPU the kernel knows of.
  for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2) {
    cpu_set_t* set = CPU_ALLOC(static_cast<std::size_t>(cpus));
    if (set == nullptr) return std::nullopt;
    const std::size_t size = CPU_ALLOC_SIZE(static_cast<std::size_t>(cpus));
    CPU_ZERO_S(size, set);
    if (sched_getaffinity(0, size, set) == 0) {
      const int count = CPU_COUNT_S(size, set);
      CPU_FREE(set);
      if (count <= 0) return std::nullopt;
      return static_cast<std::size_t>(count);
    }
    const int error = errno;
    CPU_FREE(set);
    if (error != EINVAL) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace platform
