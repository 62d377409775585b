#pragma once

// What every system's child-process runner shares before it starts a child.

#include <optional>
#include <string_view>

#include "platform/os_error.h"
#include "platform/process.h"

namespace platform {

// Why a run must not start: a command that cannot reach the child intact
// (InvalidInput: a NUL byte in any text, which the system's calls would cut
// short; an environment name that is empty or holds '='), or a stop that
// was requested already (Interrupted). Nothing when it may start.
std::optional<Error> refusal_before_start(const Command& command, const RunLimits& limits);

// Whether the program is a bare name, which the start looks up on PATH.
bool is_bare_program_name(std::string_view program);

// Whether the file that a start of the command would run exists: looked up
// on PATH for a bare name as the start does, else the path as given.
bool program_exists(const Command& command);

}  // namespace platform
