#pragma once

// Test support: this process's environment in the system's own text form,
// behind ScopedEnvironment.

#include <optional>
#include <string>

#include "test_support/scoped_environment.h"

namespace runner::test_support::native_environment {

using NativeText = ScopedEnvironment::NativeText;

// The value of `name`; nothing when it is unset.
std::optional<NativeText> read(const std::string& name);
// Sets `name` to `value`, or removes it when there is none.
void write(const std::string& name, const std::optional<NativeText>& value);
// A value that is not Unicode text.
NativeText not_unicode_text();

}  // namespace runner::test_support::native_environment
