#pragma once

// Exit statuses as a person reads them.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// A line about an exit code that is a Windows status with its top bit set
// (what a process ended by a fault exits with): its hexadecimal form and,
// for the common ones, its name, such as
// "exit status 0xC0000005: STATUS_ACCESS_VIOLATION (access violation)".
// Nothing for any other code.
std::optional<std::string> windows_status_note(std::int32_t exit_code);

// windows_status_note where exit codes are Windows statuses; nothing on
// other systems, whose ends by a signal have no exit code.
std::optional<std::string> exit_status_note(std::int32_t exit_code);

// Whether a Windows status is one the system ends a process with rather
// than one a program exits with: the system's error statuses (0xC000xxxx:
// an access violation, a stack overflow, a fast fail, Ctrl-C, ...) and a
// breakpoint (0x80000003). A program's own exit(-1) is not among them.
bool is_windows_fault_status(std::int32_t exit_code);

// Whether a run ended without an exit code of the program's own: by a
// signal here (-1), by a fault status on Windows.
bool ended_without_exit_code(std::int32_t exit_code);

}  // namespace platform
