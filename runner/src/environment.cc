#include "platform/environment.h"
#include "runner/options.h"
#include "runner/text.h"

namespace runner {

EnvLookup process_environment() {
  return [](const std::string& name) -> std::optional<std::string> {
    std::optional<std::string> value = platform::environment_variable(name);
    if (!value || !is_valid_utf8(*value)) return std::nullopt;
    return value;
  };
}

}  // namespace runner
