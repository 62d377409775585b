#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/result.h"
#include "platform/run_stop.h"

namespace platform {

// A program to start, with its arguments (no shell in between) and the
// environment settings added to the inherited environment, applied in order
// (a setting replaces an inherited variable of the same name).
struct Command {
  // A name without '/' is looked up on this process's PATH.
  std::string program;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> env;

  explicit Command(std::string program_path) : program(std::move(program_path)) {}
  Command& arg(std::string value) {
    args.push_back(std::move(value));
    return *this;
  }
  Command& set_env(std::string key, std::string value) {
    env.emplace_back(std::move(key), std::move(value));
    return *this;
  }
};

// What a finished run gave back.
struct RunOutput {
  std::int32_t exit_code = -1;  // -1 when the child ended without one (a signal)
  std::string stdout_bytes;
  std::string stderr_bytes;
};

// How a run may be ended before the child ends by itself. Without either,
// a run lasts until the child has exited and both streams are closed.
struct RunLimits {
  // Ends the run when requested (at once, when it already was).
  std::optional<RunStop> stop;
  // Ends the run once it has lasted this long.
  std::optional<std::chrono::nanoseconds> time_limit;
};

// How long an ended run's processes get between the request to end
// (SIGTERM to the group) and being killed (SIGKILL).
inline constexpr std::chrono::milliseconds kStopGrace{500};

// Runs the command to completion: all three standard streams are pipes made
// close-on-exec, nothing is written to standard input (its pipe is closed
// when the wait begins), both output streams are drained at once. A read
// error leaves that stream empty. The child starts a process group of its
// own, so that ending a run (limits.stop, limits.time_limit) reaches
// everything it started that stayed in the group: the group gets SIGTERM,
// kStopGrace later SIGKILL, and the run gives an error of the kind
// Interrupted (stopped, naming the reason) or TimedOut (naming the limit
// and what the run had written so far). A process that left the group
// (setsid) is out of reach; its hold on the streams is given up.
// The other error results are for a child that cannot be started (the
// system's error, such as Os { code: 2, kind: NotFound, .. }) or waited
// for, and for a command that cannot reach the child intact (InvalidInput:
// a NUL byte in any text, an environment name that is empty or holds '=').
Result<RunOutput> run(const Command& command, const RunLimits& limits = {});

// The command as one line for messages, the same form on every system: the
// program and its arguments, blank-separated, a word quoted as a literal
// only when it is empty or holds a blank, a quote or a control character
// (a Windows path's backslashes alone do not quote it).
std::string command_line(const Command& command);

// For a run that failed to start because its program is not there: one
// line that names the program and where it was looked for (the directories
// of PATH for a bare name, else the path as given). Nothing for any other
// error, or when the program exists after all.
std::optional<std::string> program_not_found_note(const Command& command, const Error& error);

}  // namespace platform
