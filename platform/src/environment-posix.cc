/*
 * Hands out the arguments and environment values as the bytes the C runtime holds. A value that is
 * not valid UTF-8 can also be had as a quoted literal.
 */
#include "golden_runner/platform/environment.h"

#include <cstdlib>

#include "golden_runner/platform/string_literal.h"
#include "golden_runner/platform/utf8.h"

namespace platform {

std::vector<std::string> process_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::optional<std::string> environment_variable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> environment_value_not_text(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  // Unset and valid UTF-8 both give nothing here; only environment_variable tells them apart.
  if (value == nullptr || utf8::is_valid(value)) return std::nullopt;
  return quote_literal(value);
}

}  // namespace platform
