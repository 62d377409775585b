#include "golden_runner/platform/exit_status.h"

namespace platform {

// A negative code here is the -1 of an end by a signal, no status.
std::optional<std::string> exit_status_note(std::int32_t) { return std::nullopt; }

bool ended_without_exit_code(std::int32_t exit_code) { return exit_code == -1; }

}  // namespace platform
