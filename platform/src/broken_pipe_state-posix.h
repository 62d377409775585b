#pragma once

// What write_all and start_thread need to know of a BrokenPipeBlock on the
// calling thread, and how others change the mask that threads start with.

#include <signal.h>

namespace platform::broken_pipe {

// The calling thread's signal mask from before its BrokenPipeBlock, or
// nullptr when the thread holds none.
const sigset_t* mask_before_block();

// Takes back a SIGPIPE pending on the calling thread, if any.
void discard_pending();

// Blocks or unblocks `signals` in the calling thread and in the threads it
// starts from now on, a BrokenPipeBlock or not (under one, new threads
// start with the mask from before it).
void block_for_thread_and_new_threads(const sigset_t& signals);
void unblock_for_thread_and_new_threads(const sigset_t& signals);

}  // namespace platform::broken_pipe
