#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/result.h"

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

// Runs the command to completion: all three standard streams are pipes made
// close-on-exec, nothing is written to standard input (its pipe is closed
// when the wait begins), both output streams are drained at once, and there
// is no time limit. A read error leaves that stream empty. The error result
// is for a child that cannot be started (the system's error, such as
// Os { code: 2, kind: NotFound, .. }) or waited for, and for a command that
// cannot reach the child intact (InvalidInput: a NUL byte in any text, an
// environment name that is empty or holds '=').
Result<RunOutput> run(const Command& command);

}  // namespace platform
