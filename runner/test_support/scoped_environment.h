#pragma once

// Test support: an environment variable of this process set for one scope.
// Tests that read the process's own environment use it; the old value,
// whatever it held, comes back when the scope ends.

#include <filesystem>
#include <optional>
#include <string>

namespace runner::test_support {

class ScopedEnvironment {
 public:
  // Text in the system's own form: bytes on POSIX systems, UTF-16 on Windows.
  using NativeText = std::filesystem::path::string_type;

  // Sets `name` to the UTF-8 `value`, or removes it when there is none.
  ScopedEnvironment(std::string name, const std::optional<std::string>& value);
  // Sets `name` to a value that is not Unicode text: "bad " and a byte that
  // is not UTF-8 on POSIX systems, "bad " and an unpaired surrogate on
  // Windows.
  static ScopedEnvironment not_unicode(std::string name);

  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment();

 private:
  ScopedEnvironment(std::string name, const std::optional<NativeText>& value, int);

  std::string name_;
  std::optional<NativeText> saved_;
};

}  // namespace runner::test_support
