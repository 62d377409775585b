#pragma once

namespace platform {

// Keeps SIGPIPE blocked on the calling thread while it lives, so that
// write_all on this thread can skip the two signal-mask calls it otherwise
// makes around every write (a reporter writes several pieces per test).
// Threads that start_thread starts meanwhile begin with the mask from before
// the block, so nothing they run or start inherits it. A SIGPIPE that a
// write raised is taken back, as write_all always does. Nested blocks on one
// thread are allowed; only the outermost one acts.
class BrokenPipeBlock {
 public:
  BrokenPipeBlock();
  ~BrokenPipeBlock();
  BrokenPipeBlock(const BrokenPipeBlock&) = delete;
  BrokenPipeBlock& operator=(const BrokenPipeBlock&) = delete;

 private:
  bool active_ = false;
};

}  // namespace platform
