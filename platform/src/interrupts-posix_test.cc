/*
 * Tests the interrupt watcher with real signals sent to the process itself, and the function that
 * ends the process by a signal. The watcher's callback may run on another thread, so the first
 * test collects its calls under a mutex and waits for them with a time limit. The ending tests run
 * in gtest's child processes, since the code under test does not return.
 */
#include "golden_runner/platform/interrupts.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

namespace platform {
namespace {

using namespace std::chrono_literals;

extern "C" void previous_handler(int) {}

TEST(InterruptWatcher, HandsEachInterruptToItsThreadAndPutsThePreviousHandlingBack) {
  // A handler of the test's own is installed first, so that putting it back can be told from a
  // mere reset to SIG_DFL.
  struct sigaction before = {};
  before.sa_handler = &previous_handler;
  ::sigemptyset(&before.sa_mask);
  ::sigaction(SIGHUP, &before, nullptr);
  {
    std::mutex mutex;
    std::condition_variable seen;
    std::vector<std::string> names;
    auto watcher = InterruptWatcher::start([&](const Interrupt& interrupt) {
      const std::lock_guard lock(mutex);
      names.push_back(interrupt.name + "=" + std::to_string(interrupt.number));
      seen.notify_one();
    });
    ASSERT_TRUE(watcher.ok());
    // As they come from outside: to the process, not to a thread.
    ::kill(::getpid(), SIGHUP);
    ::kill(::getpid(), SIGTERM);
    std::unique_lock lock(mutex);
    // The predicate is checked before waiting, so interrupts that arrived earlier are not missed.
    ASSERT_TRUE(seen.wait_for(lock, 60s, [&] { return names.size() == 2; }));
    EXPECT_EQ(names, (std::vector<std::string>{"SIGHUP=" + std::to_string(SIGHUP),
                                               "SIGTERM=" + std::to_string(SIGTERM)}));
  }
  struct sigaction after = {};
  ::sigaction(SIGHUP, nullptr, &after);
  EXPECT_EQ(after.sa_handler, &previous_handler);
  ::signal(SIGHUP, SIG_DFL);
}

TEST(EndByInterrupt, EndsTheProcessByTheSignal) {
  // The empty pattern accepts whatever the child writes to stderr.
  EXPECT_EXIT(end_by_interrupt({SIGTERM, "SIGTERM"}), ::testing::KilledBySignal(SIGTERM), "");
  // Also when the signal was being handled.
  EXPECT_EXIT(
      {
        auto watcher = InterruptWatcher::start([](const Interrupt&) {});
        end_by_interrupt({SIGINT, "SIGINT"});
      },
      ::testing::KilledBySignal(SIGINT), "");
}

}  // namespace
}  // namespace platform
