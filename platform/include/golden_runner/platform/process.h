#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "golden_runner/platform/result.h"
#include "golden_runner/platform/run_stop.h"
#include "golden_runner/platform/scratch_file.h"
#include "golden_runner/platform/stream_bytes.h"

namespace platform {

// A program to start, with its arguments (no shell in between), its
// environment, its standard input and its working directory.
//
// The environment starts as this process's own (or empty, after
// clear_env), without the names given to remove_env, and gets the settings
// of `env` applied in order (a setting replaces a variable of the same
// name; a later setting wins). Names compare as the system does: exactly on
// POSIX systems, without regard to case on Windows.
struct Command {
  // A name without '/' is looked up on this process's PATH.
  std::string program;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> env;
  // Inherited variables the child does not get.
  std::vector<std::string> removed_env;
  // Whether the child starts from this process's environment.
  bool inherit_env = true;
  // The bytes written to the child's standard input, which then reads end
  // of input. Without them it reads end of input at once.
  std::string input;
  // Where the child starts (UTF-8); empty: this process's working
  // directory. A relative program path with a directory in it (such as
  // "bin/tool") is still found from this process's working directory.
  std::string working_directory;
  // An output stream that grows past this many bytes is kept in an unnamed
  // scratch file instead of memory (RunOutput::stdout_file, stderr_file),
  // so that a flood costs the run no more than this much memory per
  // stream. Without it every stream is held whole.
  std::optional<std::uint64_t> held_output_limit;

  explicit Command(std::string program_path) : program(std::move(program_path)) {}
  Command& arg(std::string value) {
    args.push_back(std::move(value));
    return *this;
  }
  Command& set_env(std::string key, std::string value) {
    env.emplace_back(std::move(key), std::move(value));
    return *this;
  }
  // Drops the variable from the child's environment, inherited or set
  // before.
  Command& remove_env(std::string key);
  // The child starts from an empty environment: only the settings made
  // after this call reach it.
  Command& clear_env();
  Command& stdin_bytes(std::string bytes) {
    input = std::move(bytes);
    return *this;
  }
  Command& current_dir(std::string directory) {
    working_directory = std::move(directory);
    return *this;
  }
  Command& hold_output_up_to(std::uint64_t bytes) {
    held_output_limit = bytes;
    return *this;
  }
};

// What a finished run gave back.
struct RunOutput {
  std::int32_t exit_code = -1;  // -1 when the child ended without one (a signal)
  // A stream's bytes, unless it outgrew Command::held_output_limit: then
  // they are in its scratch file below and the string is empty.
  std::string stdout_bytes;
  std::string stderr_bytes;
  std::shared_ptr<const ScratchBytes> stdout_file;
  std::shared_ptr<const ScratchBytes> stderr_file;

  // Either stream, wherever it is.
  StreamBytes stdout_stream() const { return {stdout_bytes, stdout_file}; }
  StreamBytes stderr_stream() const { return {stderr_bytes, stderr_file}; }
};

// Reads the streams that a run kept in scratch files into stdout_bytes and
// stderr_bytes, so that the output is held whole as without a limit. The
// error (naming the stream) when one cannot be read back or held.
Result<void> hold_streams(RunOutput& output);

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
// close-on-exec, the command's input bytes are written to standard input
// while both output streams are drained (a child that stops reading early
// only ends the writing), and the input pipe is closed after them (at once
// without any). A working directory that is not a directory is refused
// before the start (NotFound, naming it). A stream that cannot be read or
// kept whole (a read error, no memory, a scratch file that cannot take it)
// fails the run with an error naming the stream. The child starts a process
// group of its own, so that ending a run (limits.stop, limits.time_limit)
// reaches everything it started that stayed in the group: the group gets SIGTERM,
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

// Where the command's program is, as a run would find it: a bare name in
// the directories of PATH (on Windows with ".exe" added where it has no
// extension), a path as given. Nothing when it is not there.
std::optional<std::string> program_location(const Command& command);

// For a run that failed to start because its program is not there: one
// line that names the program and where it was looked for (the directories
// of PATH for a bare name, else the path as given). Nothing for any other
// error, or when the program exists after all.
std::optional<std::string> program_not_found_note(const Command& command, const Error& error);

// For a run whose program is there but failed to start (a directory, a file
// without execute permission or not a program): one line that names it,
// and says so when it is a directory. Nothing for any other error: one
// program_not_found_note describes, a refusal or an ended run.
std::optional<std::string> program_start_note(const Command& command, const Error& error);

}  // namespace platform
