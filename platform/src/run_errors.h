#pragma once

// The errors of a run that was ended before its child ended by itself, or
// whose output could not be kept, shared by every platform's process runner.

#include <chrono>
#include <string_view>

#include "golden_runner/platform/os_error.h"
#include "golden_runner/platform/process.h"

namespace platform {

// Of the kind of `cause`: "standard output of the run could not be kept
// whole (out of memory); it is not compared", for the stream `name`.
Error stream_not_kept(std::string_view name, const Error& cause);

// Of the kind of `cause`: "standard output of the run could not be read
// back from its scratch file (...)".
Error stream_not_read_back(std::string_view name, const Error& cause);

// Interrupted: "`vesk list` was stopped: <reason>".
Error stopped_run_error(const Command& command, std::string_view reason);

// TimedOut: names the command, the limit and the output written so far
// (each stream cut to its first few KiB).
Error timed_out_run_error(const Command& command, std::chrono::nanoseconds limit,
                          const StreamBytes& stdout_bytes, const StreamBytes& stderr_bytes);

// Seconds as written by a person: 30, 2.5, 0.001.
std::string seconds_text(std::chrono::nanoseconds duration);

}  // namespace platform
