/*
 * Keeps SIGPIPE blocked on a thread while a BrokenPipeBlock lives, and remembers the earlier mask
 * so that it can be restored and handed to new threads. The state is thread-local, so a block must
 * be destroyed on the thread that made it.
 */
#include "golden_runner/platform/broken_pipe.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>

#include "broken_pipe_state-posix.h"

namespace platform {
namespace {

thread_local bool blocked = false;
thread_local sigset_t mask_before;

sigset_t broken_pipe_only() {
  sigset_t signals;
  ::sigemptyset(&signals);
  ::sigaddset(&signals, SIGPIPE);
  return signals;
}

}  // namespace

namespace broken_pipe {

const sigset_t* mask_before_block() { return blocked ? &mask_before : nullptr; }

void discard_pending() {
  const sigset_t signals = broken_pipe_only();
  const timespec no_wait{0, 0};
  // The zero timeout makes this a poll: it takes a pending signal or fails at once, and only an
  // interruption repeats it.
  while (::sigtimedwait(&signals, nullptr, &no_wait) < 0 && errno == EINTR) {
  }
}

void block_for_thread_and_new_threads(const sigset_t& signals) {
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // The saved mask must follow the change, or the block's destructor would undo it when restoring
  // that mask.
  if (blocked) ::sigorset(&mask_before, &mask_before, &signals);
}

void unblock_for_thread_and_new_threads(const sigset_t& signals) {
  ::pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
  if (!blocked) return;
  for (int number = 1; number < NSIG; ++number) {
    if (::sigismember(&signals, number) == 1) ::sigdelset(&mask_before, number);
  }
}

}  // namespace broken_pipe

BrokenPipeBlock::BrokenPipeBlock() {
#ifdef GOLDEN_VESK_BENCH_WITHOUT_BROKEN_PIPE_BLOCK
  // A benchmark's build without the block: every write blocks the signal
  // for itself.
  return;
#endif
  // A nested block stays inactive; otherwise it would save the already blocked mask over the
  // original.
  if (blocked) return;
  const sigset_t signals = broken_pipe_only();
  if (::pthread_sigmask(SIG_BLOCK, &signals, &mask_before) != 0) return;
  blocked = true;
  active_ = true;
}

// Pending signals are discarded before the mask is restored, since unblocking first would deliver
// SIGPIPE.
BrokenPipeBlock::~BrokenPipeBlock() {
  if (!active_) return;
  // A SIGPIPE that was blocked before the block is the caller's to handle.
  if (::sigismember(&mask_before, SIGPIPE) == 0) broken_pipe::discard_pending();
  ::pthread_sigmask(SIG_SETMASK, &mask_before, nullptr);
  blocked = false;
}

}  // namespace platform
