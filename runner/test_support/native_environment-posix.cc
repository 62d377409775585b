/*
 * Reads and changes variables through the C library's environment calls, keeping an unset variable
 * (no value) apart from an empty one (an empty string).
 */
#include "test_support/native_environment.h"

#include <cstdlib>

namespace runner::test_support::native_environment {

std::optional<NativeText> read(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return NativeText(value);
}

void write(const std::string& name, const std::optional<NativeText>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

// The byte 0xFF never occurs in UTF-8.
NativeText not_unicode_text() { return "bad \xFF"; }

}  // namespace runner::test_support::native_environment
