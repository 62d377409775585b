/*
 * Starts threads and checks what each sees of itself: its full name, its id and the shorter name
 * the kernel reports under /proc. Thread bodies write into the test's locals by reference, so the
 * thread is joined, by call or by destructor, before those are read.
 */
#include "golden_runner/platform/thread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace platform {
namespace {

// What the kernel shows as the thread's name.
std::string os_thread_name(std::uint64_t tid) {
  std::ifstream comm("/proc/self/task/" + std::to_string(tid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

TEST(StartThread, KeepsTheFullNameWhileTheKernelShowsAPrefix) {
  const std::string name = "a_test_name_well_over_fifteen_bytes";
  std::optional<std::string> seen;
  std::string kernel_name;
  std::uint64_t tid = 0;
  auto thread = start_thread(name, [&] {
    seen = current_thread_name();
    tid = current_thread_id();
    // Read from inside the thread, as its /proc entry goes when it ends.
    kernel_name = os_thread_name(tid);
  });
  ASSERT_TRUE(thread.ok()) << thread.error().debug();
  thread.value().join();
  EXPECT_EQ(seen, name);
  // The kernel's limit is 16 bytes with the closing NUL, so "a_test_name_wel" remains.
  EXPECT_EQ(kernel_name, name.substr(0, 15));
  EXPECT_NE(tid, current_thread_id());
}

TEST(StartThread, KernelNameNeverSplitsAUtf8Sequence) {
  // 14 ASCII bytes, then a two-byte character that would straddle byte 15.
  const std::string name = "abcdefghijklmn\xC3\xA9xyz";
  std::string kernel_name;
  auto thread = start_thread(name, [&] { kernel_name = os_thread_name(current_thread_id()); });
  ASSERT_TRUE(thread.ok());
  thread.value().join();
  // Cutting at 15 bytes would leave \xC3 without its second byte, so the name stops at 14.
  EXPECT_EQ(kernel_name, "abcdefghijklmn");
}

TEST(CurrentThread, MainIsNamedMainAndOtherThreadsHaveNoName) {
  EXPECT_EQ(current_thread_name(), "main");
  // On Linux the first thread's id equals the process id.
  EXPECT_EQ(current_thread_id(), static_cast<std::uint64_t>(getpid()));
  // Starts with a value, so that nullopt can only come from the thread.
  std::optional<std::string> seen = "unset";
  std::thread([&] { seen = current_thread_name(); }).join();
  EXPECT_EQ(seen, std::nullopt);
}

TEST(Thread, DestructorJoins) {
  std::atomic<bool> ran{false};
  {
    auto thread = start_thread("joined", [&] {
      // Without a join, the block would most likely end before ran is set.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ran = true;
    });
    ASSERT_TRUE(thread.ok());
  }
  EXPECT_TRUE(ran);
}

TEST(AvailableParallelism, CountsAtLeastOneCpu) {
  const auto count = available_parallelism();
  ASSERT_TRUE(count.has_value());
  EXPECT_GE(*count, 1u);
}

}  // namespace
}  // namespace platform
