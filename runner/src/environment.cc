#include <cstdlib>

#include "runner/options.h"
#include "runner/text.h"

namespace runner {

EnvLookup process_environment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
  };
}

}  // namespace runner
