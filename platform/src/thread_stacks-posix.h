#pragma once

// Stacks for the threads that start_thread starts, reused from one thread
// to the next. The C library hands the part of an ended thread's stack
// below where it ended back to the kernel (madvise): a system call for
// every thread, and the next thread on that stack faults those pages in
// again. A joined thread's stack comes back here whole instead.

#include <cstddef>
#include <optional>

namespace platform::thread_stacks {

struct Stack {
  void* bottom = nullptr;  // lowest usable address, just above the guard page
  std::size_t size = 0;
};

// A free stack of the process's default thread stack size, with a guard
// page below it; nothing when the system refuses the memory.
std::optional<Stack> take();

// A stack whose thread has been joined (or never started).
void give_back(const Stack& stack);

}  // namespace platform::thread_stacks
