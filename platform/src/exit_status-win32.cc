#include "platform/exit_status.h"

namespace platform {

std::optional<std::string> exit_status_note(std::int32_t exit_code) {
  return windows_status_note(exit_code);
}

}  // namespace platform
