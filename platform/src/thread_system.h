#pragma once

// The system's side of platform::Thread (thread-posix.cc, thread-win32.cc);
// thread.cc holds the portable rest.

#include "golden_runner/platform/thread.h"

namespace platform::thread_system {

// Waits for the thread to end.
void join(Thread::State& state);

}  // namespace platform::thread_system
