/*
 * Copies the known settings out of a lookup function into a map, from which the later queries are
 * answered. The process-wide copy treats a value that is not valid UTF-8 as unset;
 * setting_not_text asks the platform directly, so that such a value can still be reported.
 */
#include "golden_runner/runner/settings.h"
#include "golden_runner/runner/runner.h"

#include "golden_runner/platform/environment.h"
#include "golden_runner/runner/text.h"

namespace runner {

EnvLookup process_environment() {
  return [](const std::string& name) -> std::optional<std::string> {
    std::optional<std::string> value = platform::environment_variable(name);
    if (!value || !is_valid_utf8(*value)) return std::nullopt;
    return value;
  };
}

Settings Settings::read(const EnvLookup& lookup) {
  Values values;
  for (const char* name : settings::kAll) {
    // An unset name gets no entry, which keeps it distinct from one set to an empty value.
    if (auto value = lookup(name)) values.emplace(name, std::move(*value));
  }
  return Settings(std::move(values));
}

std::optional<std::string> Settings::value(std::string_view name) const {
  const auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

// Anything but exactly "0" turns a setting on, including an empty value or "false".
bool Settings::is_on(std::string_view name) const {
  const auto found = values_.find(name);
  return found != values_.end() && found->second != "0";
}

std::optional<std::string> Settings::non_empty(std::string_view name) const {
  auto found = value(name);
  if (found && found->empty()) return std::nullopt;
  return found;
}

const Settings& process_settings() {
  // Read once, on the first call; later changes to the environment go unseen.
  static const Settings settings = Settings::read(process_environment());
  return settings;
}

std::optional<std::string> setting_not_text(std::span<const char* const> names) {
  for (const char* name : names) {
    if (auto quoted = platform::environment_value_not_text(name)) {
      return std::string(name) + " is not valid UTF-8 text: " + *quoted;
    }
  }
  return std::nullopt;
}

}  // namespace runner
