#include <string>
#include <string_view>

#include "process_common.h"
#include "run_errors.h"

namespace platform {

std::optional<Error> refusal_before_start(const Command& command, const RunLimits& limits) {
  const auto has_nul = [](std::string_view text) { return text.find('\0') != text.npos; };
  bool nul = has_nul(command.program);
  for (const std::string& arg : command.args) nul = nul || has_nul(arg);
  for (const auto& [key, value] : command.env) {
    if (key.empty() || key.find('=') != key.npos) {
      return Error::with_message(ErrorKind::InvalidInput,
                                 "environment variable name is empty or contains '='");
    }
    nul = nul || has_nul(key) || has_nul(value);
  }
  if (nul) return Error::with_message(ErrorKind::InvalidInput, "nul byte found in provided data");
  if (limits.stop && limits.stop->requested()) {
    return stopped_run_error(command, limits.stop->reason().value_or(""));
  }
  return std::nullopt;
}

}  // namespace platform
