#include "golden_runner/platform/exit_status.h"

namespace platform {

std::optional<std::string> exit_status_note(std::int32_t exit_code) {
  return windows_status_note(exit_code);
}

// Every run here has an exit code; a crash gives a fault status.
bool ended_without_exit_code(std::int32_t exit_code) { return is_windows_fault_status(exit_code); }

}  // namespace platform
