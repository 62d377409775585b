/*
 * Reads environment variables through the platform layer and keeps values that are not UTF-8 away
 * from callers: the lookup reports them as absent, and setting_not_text describes them in a
 * message.
 */
#include "platform/environment.h"
#include "runner/options.h"
#include "runner/runner.h"
#include "runner/text.h"

namespace runner {

EnvLookup process_environment() {
  return [](const std::string& name) -> std::optional<std::string> {
    std::optional<std::string> value = platform::environment_variable(name);
    if (!value || !is_valid_utf8(*value)) return std::nullopt;
    return value;
  };
}

std::optional<std::string> setting_not_text(std::initializer_list<const char*> names) {
  // The first offending name in list order ends the search.
  for (const char* name : names) {
    if (auto quoted = platform::environment_value_not_text(name)) {
      return std::string(name) + " is not valid UTF-8 text: " + *quoted;
    }
  }
  return std::nullopt;
}

}  // namespace runner
