#pragma once

// What write_all and start_thread need to know of a BrokenPipeBlock on the
// calling thread.

#include <signal.h>

namespace platform::broken_pipe {

// The calling thread's signal mask from before its BrokenPipeBlock, or
// nullptr when the thread holds none.
const sigset_t* mask_before_block();

// Takes back a SIGPIPE pending on the calling thread, if any.
void discard_pending();

}  // namespace platform::broken_pipe
