#pragma once

// What every system's child-process runner shares before it starts a child.

#include <optional>

#include "platform/os_error.h"
#include "platform/process.h"

namespace platform {

// Why a run must not start: a command that cannot reach the child intact
// (InvalidInput: a NUL byte in any text, which the system's calls would cut
// short; an environment name that is empty or holds '='), or a stop that
// was requested already (Interrupted). Nothing when it may start.
std::optional<Error> refusal_before_start(const Command& command, const RunLimits& limits);

}  // namespace platform
