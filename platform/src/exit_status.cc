/*
 * Explains Windows exit codes: one function words a note for the reader, the other tells a fault
 * status from a code the program chose itself. Each reads the signed code as an unsigned 32-bit
 * status. The table only supplies names; whether a status is a fault does not depend on it.
 */
#include "golden_runner/platform/exit_status.h"

#include <string_view>

#include <fmt/format.h>

namespace platform {
namespace {

struct KnownStatus {
  std::uint32_t code;
  std::string_view name;
  std::string_view meaning;
};

// The statuses a crashing or interrupted program most often ends with.
constexpr KnownStatus kKnownStatuses[] = {
    {0x80000003, "STATUS_BREAKPOINT", "a breakpoint was reached"},
    {0xC0000005, "STATUS_ACCESS_VIOLATION", "access violation"},
    {0xC000001D, "STATUS_ILLEGAL_INSTRUCTION", "illegal instruction"},
    {0xC0000094, "STATUS_INTEGER_DIVIDE_BY_ZERO", "integer division by zero"},
    {0xC00000FD, "STATUS_STACK_OVERFLOW", "stack overflow"},
    {0xC0000135, "STATUS_DLL_NOT_FOUND", "a DLL the program needs was not found"},
    {0xC0000139, "STATUS_ENTRYPOINT_NOT_FOUND", "an entry point in a DLL was not found"},
    {0xC0000142, "STATUS_DLL_INIT_FAILED", "a DLL failed to initialise"},
    {0xC000013A, "STATUS_CONTROL_C_EXIT", "ended by Ctrl-C"},
    {0xC0000409, "STATUS_STACK_BUFFER_OVERRUN", "stack buffer overrun or fast fail"},
};

}  // namespace

std::optional<std::string> windows_status_note(std::int32_t exit_code) {
  // Statuses with the top bit set are negative as a signed number: -1073741819 is 0xC0000005. Zero
  // and above are plain exit codes and get no note.
  if (exit_code >= 0) return std::nullopt;
  const auto status = static_cast<std::uint32_t>(exit_code);
  for (const KnownStatus& known : kKnownStatuses) {
    if (known.code == status) {
      return fmt::format("exit status 0x{:08X}: {} ({})", status, known.name, known.meaning);
    }
  }
  return fmt::format("exit status 0x{:08X}", status);
}

bool is_windows_fault_status(std::int32_t exit_code) {
  const auto status = static_cast<std::uint32_t>(exit_code);
  // The mask drops the low 16 bits: 0xC0000374 becomes 0xC0000000 and is a fault, 0xC0010001
  // becomes 0xC0010000 and is not. The breakpoint status lies outside that range and is matched
  // whole.
  return (status & 0xFFFF0000u) == 0xC0000000u || status == 0x80000003u;
}

}  // namespace platform
