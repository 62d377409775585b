#include "thread_stacks-posix.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <mutex>
#include <vector>

namespace platform::thread_stacks {
namespace {

// Enough for the runner's concurrency on most machines; a larger pool
// would only keep pages that a deep test once touched.
constexpr std::size_t kKeptStacks = 16;

std::size_t page_size() {
  static const auto size = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

// What pthread_create would give a thread (from the stack's resource
// limit), so that a test has the stack it would have had anyway.
std::size_t default_size() {
  static const std::size_t size = [] {
    std::size_t found = 0;
    pthread_attr_t attributes;
    if (::pthread_getattr_default_np(&attributes) == 0) {
      ::pthread_attr_getstacksize(&attributes, &found);
      ::pthread_attr_destroy(&attributes);
    }
    const std::size_t fallback = std::size_t{8} << 20;
    const std::size_t pages = (found != 0 ? found : fallback) + page_size() - 1;
    return pages - pages % page_size();
  }();
  return size;
}

// Process-wide: threads are started from any thread. Never destroyed, as
// threads may still be joined while static objects are destroyed.
struct Pool {
  std::mutex mutex;
  std::vector<Stack> free;
};

Pool& pool() {
  static Pool* const instance = new Pool;
  return *instance;
}

void unmap(const Stack& stack) {
  ::munmap(static_cast<char*>(stack.bottom) - page_size(), stack.size + page_size());
}

}  // namespace

std::optional<Stack> take() {
#ifdef GOLDEN_VESK_BENCH_WITHOUT_STACK_POOL
  // A benchmark's build without the pool: the C library's own stacks.
  return Stack{};
#endif
  {
    Pool& stacks = pool();
    const std::lock_guard lock(stacks.mutex);
    if (!stacks.free.empty()) {
      const Stack stack = stacks.free.back();
      stacks.free.pop_back();
      return stack;
    }
  }
  const std::size_t size = default_size();
  void* mapped = ::mmap(nullptr, size + page_size(), PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (mapped == MAP_FAILED) return std::nullopt;
  // Stacks grow down: an overflow runs into the guard page and faults.
  if (::mprotect(mapped, page_size(), PROT_NONE) != 0) {
    ::munmap(mapped, size + page_size());
    return std::nullopt;
  }
  return Stack{static_cast<char*>(mapped) + page_size(), size};
}

void give_back(const Stack& stack) {
#ifdef GOLDEN_VESK_BENCH_WITHOUT_STACK_POOL
  if (stack.bottom == nullptr) return;
#endif
  Pool& stacks = pool();
  {
    const std::lock_guard lock(stacks.mutex);
    if (stacks.free.size() < kKeptStacks) {
      stacks.free.push_back(stack);
      return;
    }
  }
  unmap(stack);
}

}  // namespace platform::thread_stacks
