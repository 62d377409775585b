/*
 * Checks that a joined thread's stack is handed to the next thread started. Each thread reports
 * the address and size of its own stack, and the two reports are compared with each other and with
 * the default size.
 */
#include "thread_stacks-posix.h"

#include <pthread.h>

#include <cstddef>
#include <cstring>

#include <gtest/gtest.h>

#include "golden_runner/platform/thread.h"

namespace platform {
namespace {

struct StackSeen {
  void* address = nullptr;
  std::size_t size = 0;
};

// The calling thread's stack as the thread library sees it, after using
// a megabyte of it.
StackSeen own_stack() {
  volatile char deep[1 << 20];
  std::memset(const_cast<char*>(deep), 1, sizeof deep);
  StackSeen seen;
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    pthread_attr_getstack(&attributes, &seen.address, &seen.size);
    pthread_attr_destroy(&attributes);
  }
  return seen;
}

TEST(ThreadStacks, AJoinedThreadsStackServesTheNextAtTheDefaultSize) {
  std::size_t default_size = 0;
  pthread_attr_t defaults;
  ASSERT_EQ(pthread_getattr_default_np(&defaults), 0);
  pthread_attr_getstacksize(&defaults, &default_size);
  pthread_attr_destroy(&defaults);

  StackSeen first, second;
  auto thread = start_thread("first", [&] { first = own_stack(); });
  ASSERT_TRUE(thread.ok());
  // The stack can be reused only once its thread has been joined, so this comes before the second
  // start.
  thread.value().join();
  thread = start_thread("second", [&] { second = own_stack(); });
  ASSERT_TRUE(thread.ok());
  thread.value().join();

  // Not an exact match: the pool rounds the default up to whole pages.
  EXPECT_GE(first.size, default_size);
  EXPECT_EQ(second.address, first.address);
  EXPECT_EQ(second.size, first.size);
}

}  // namespace
}  // namespace platform
