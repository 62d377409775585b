#include <pthread.h>
#include <unistd.h>

#include <atomic>

#include <gtest/gtest.h>

#include "failure_catching.h"

namespace runner {
namespace {

// A test's thread that is cancelled must unwind to its end: catching the
// cancellation as an unknown exception would end the whole process.
TEST(CatchFailure, LetsThreadCancellationUnwind) {
  struct Outcome {
    std::atomic<bool> returned{false};
  } outcome;
  pthread_t thread;
  const auto body = [](void* raw) -> void* {
    auto* seen = static_cast<Outcome*>(raw);
    TestRecord record;
    record.name = "cancelled";
    (void)catch_failure(
        record,
        [] {
          for (;;) {
            ::pause();  // a cancellation point
          }
        },
        true);
    seen->returned = true;  // not reached: the thread unwinds past it
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, nullptr, body, &outcome), 0);
  ASSERT_EQ(pthread_cancel(thread), 0);
  void* result = nullptr;
  ASSERT_EQ(pthread_join(thread, &result), 0);
  EXPECT_EQ(result, PTHREAD_CANCELED);
  EXPECT_FALSE(outcome.returned);
}

}  // namespace
}  // namespace runner
