#include "golden_runner/platform/thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>
#include <utility>

#include "broken_pipe_state-posix.h"
#include "golden_runner/platform/utf8.h"
#include "thread_stacks-posix.h"
#include "thread_system.h"

namespace platform {
namespace {

// Linux keeps at most 15 bytes of a thread's name (plus the terminator).
constexpr std::size_t kOsNameBytes = 15;

// The full name given to start_thread, held by the thread's State; the OS
// keeps only a prefix. A plain pointer: a thread_local with a destructor
// costs every thread a registration at its start and a call at its end.
thread_local const std::string* full_name = nullptr;

// The longest prefix of `name` that fits the OS limit without splitting a
// UTF-8 sequence or running into an embedded NUL, written into `shown`.
void os_name(std::string_view name, char (&shown)[kOsNameBytes + 1]) {
  name = name.substr(0, name.find('\0'));
  std::size_t cut = name.size();
  if (cut > kOsNameBytes) cut = utf8::character_start(name, kOsNameBytes);
  name.copy(shown, cut);
  shown[cut] = '\0';
}

// The attributes a thread starts with: its stack and, under a
// BrokenPipeBlock, the signal mask from before the block. Setting a mask on
// attributes allocates, so each thread that starts threads keeps one set
// and changes only what differs.
class StartAttributes {
 public:
  StartAttributes() = default;
  StartAttributes(const StartAttributes&) = delete;
  StartAttributes& operator=(const StartAttributes&) = delete;
  ~StartAttributes() {
    if (ready_) pthread_attr_destroy(&attributes_);
  }

  // Gives an error number, 0 on success. `mask` null: the new thread
  // inherits the creator's mask.
  int prepare(const sigset_t* mask, const thread_stacks::Stack& stack) {
    if (!ready_) {
      if (const int code = pthread_attr_init(&attributes_)) return code;
      ready_ = true;
    }
    const bool same_mask =
        mask == nullptr ? !masked_ : masked_ && std::memcmp(mask, &mask_, sizeof mask_) == 0;
    if (!same_mask) {
      if (const int code = pthread_attr_setsigmask_np(&attributes_, mask)) return code;
      masked_ = mask != nullptr;
      if (mask != nullptr) mask_ = *mask;
    }
#ifdef GOLDEN_VESK_BENCH_WITHOUT_STACK_POOL
    if (stack.bottom == nullptr) return 0;  // the C library's own stack
#endif
    return pthread_attr_setstack(&attributes_, stack.bottom, stack.size);
  }

  const pthread_attr_t* get() const { return &attributes_; }

 private:
  pthread_attr_t attributes_{};
  sigset_t mask_{};
  bool masked_ = false;
  bool ready_ = false;
};

}  // namespace

// Shared by the Thread and the running thread; the last of the two to let
// go frees it. So a joined thread's state is freed by the joining thread,
// and a thread whose body allocates nothing touches no allocator.
struct Thread::State {
  pthread_t handle{};
  thread_stacks::Stack stack;  // back to the pool once joined
  std::string name;
  std::function<void()> body;
  std::atomic<int> holders{2};
};

void Thread::Release::operator()(State* state) const {
  if (state->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete state;
}

namespace {

void* thread_start(void* raw) {
  auto* state = static_cast<Thread::State*>(raw);
  char shown[kOsNameBytes + 1];
  os_name(state->name, shown);
  pthread_setname_np(pthread_self(), shown);
  full_name = &state->name;
  {
    // The body and what it holds end with the thread, as before.
    const std::function<void()> body = std::move(state->body);
    body();
  }
  full_name = nullptr;
  Thread::Release()(state);
  return nullptr;
}

}  // namespace

void thread_system::join(Thread::State& state) {
  pthread_join(state.handle, nullptr);
  thread_stacks::give_back(state.stack);
}

Result<Thread> start_thread(std::string name, std::function<void()> body) {
  // Without memory for a stack the system has no room for a thread either:
  // the same refusal as pthread_create's.
  const std::optional<thread_stacks::Stack> stack = thread_stacks::take();
  if (!stack) return Error::from_errno(EAGAIN);
  auto* state = new Thread::State;
  state->name = std::move(name);
  state->body = std::move(body);
  state->stack = *stack;
  // Under a BrokenPipeBlock the new thread starts with the mask from before
  // it, instead of inheriting the block.
  thread_local StartAttributes attributes;
  int code = attributes.prepare(broken_pipe::mask_before_block(), *stack);
  // A refusal may be passing (another process at the user's limit for a
  // moment): a few short retries before it counts.
  if (code == 0) {
    for (const int pause_ms : {0, 1, 5, 25}) {
      if (pause_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
      code = pthread_create(&state->handle, attributes.get(), &thread_start, state);
      if (code != EAGAIN) break;
    }
  }
  if (code != 0) {
    thread_stacks::give_back(*stack);
    delete state;
    return Error::from_errno(code);
  }
  return Thread(state);
}

std::optional<std::string> current_thread_name() {
  if (full_name != nullptr) return *full_name;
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
