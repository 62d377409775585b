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

}  // namespace platform
