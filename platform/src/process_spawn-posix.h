#pragma once

// Starting a child process and waiting for its end.

#include <sys/types.h>

#include "golden_runner/platform/process.h"
#include "golden_runner/platform/result.h"

namespace platform::child_process {

// Starts the command's program, found on PATH, with the given descriptors
// as its standard input, output and error, nothing else open, no blocked
// signals, SIGPIPE at its default, the command's environment and working
// directory, and a process group of its own. Gives the child's pid.
Result<pid_t> start(const Command& command, int stdin_fd, int stdout_fd, int stderr_fd);

// Waits for the child to end. Gives its status, or the error of waitpid.
Result<int> wait_for(pid_t pid);

}  // namespace platform::child_process
