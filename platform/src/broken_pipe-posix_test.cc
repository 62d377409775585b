/*
 * Checks the SIGPIPE block through the thread's real signal state: a write without a reader gives
 * an error and no pending signal, nesting restores the mask once, and started threads do not
 * inherit the block.
 */
#include "golden_runner/platform/broken_pipe.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "golden_runner/platform/file.h"
#include "golden_runner/platform/thread.h"

namespace platform {
namespace {

// With a null set the call changes nothing and only reports the current mask.
bool broken_pipe_blocked_here() {
  sigset_t current;
  pthread_sigmask(SIG_BLOCK, nullptr, &current);
  return sigismember(&current, SIGPIPE) == 1;
}

bool broken_pipe_pending_here() {
  sigset_t pending;
  sigpending(&pending);
  return sigismember(&pending, SIGPIPE) == 1;
}

// A pipe whose reading end is already closed: writing raises SIGPIPE.
int write_end_without_reader() {
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  close(ends[0]);
  return ends[1];
}

TEST(BrokenPipeBlock, WriteToAGoneReaderIsAnErrorAndLeavesNothingBehind) {
  const int descriptor = write_end_without_reader();
  {
    const BrokenPipeBlock block;
    EXPECT_TRUE(broken_pipe_blocked_here());
    // The second write shows that the first failure left the thread still blocked and the pipe
    // still reporting its error.
    for (int piece = 0; piece < 2; ++piece) {
      const Result<void> written = write_all(descriptor, "test a ... ok\n");
      ASSERT_FALSE(written.ok());
      EXPECT_EQ(written.error().kind(), ErrorKind::BrokenPipe);
      EXPECT_FALSE(broken_pipe_pending_here());
    }
  }
  EXPECT_FALSE(broken_pipe_blocked_here());
  EXPECT_FALSE(broken_pipe_pending_here());
  // Without a block write_all still turns the signal into the error.
  EXPECT_EQ(write_all(descriptor, "x").error().kind(), ErrorKind::BrokenPipe);
  close(descriptor);
}

TEST(BrokenPipeBlock, OnlyTheOutermostBlockRestoresTheMask) {
  {
    // The inner block ends first and must leave the signal blocked for the outer one.
    const BrokenPipeBlock outer;
    { const BrokenPipeBlock inner; }
    EXPECT_TRUE(broken_pipe_blocked_here());
  }
  EXPECT_FALSE(broken_pipe_blocked_here());
}

TEST(BrokenPipeBlock, ThreadsStartedUnderABlockDoNotInheritIt) {
  const BrokenPipeBlock block;
  // Starts as true, so the test fails if the thread never stores its own answer.
  bool blocked_in_thread = true;
  auto thread = start_thread("unblocked", [&] { blocked_in_thread = broken_pipe_blocked_here(); });
  ASSERT_TRUE(thread.ok());
  // Joining orders the thread's write to the local before the read below.
  thread.value().join();
  EXPECT_FALSE(blocked_in_thread);
}

}  // namespace
}  // namespace platform
