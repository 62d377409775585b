/*
 * Both ways to open a scope end in the private constructor, which saves the old value before
 * writing the new one; the destructor writes it back. Scopes on the same variable must therefore
 * end in reverse order.
 */
#include "test_support/scoped_environment.h"

#include <utility>

#include "golden_runner/platform/path_text.h"
#include "test_support/native_environment.h"

namespace runner::test_support {

namespace {

std::optional<ScopedEnvironment::NativeText> native_of(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  return platform::path_from_text(*value).native();
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : ScopedEnvironment(std::move(name), native_of(value), 0) {}

// `saved_` is read through `name_`, so `name_` must stay declared first. The unused int tells this
// overload from the public one where NativeText is std::string.
ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<NativeText>& value, int)
    : name_(std::move(name)), saved_(native_environment::read(name_)) {
  native_environment::write(name_, value);
}

ScopedEnvironment ScopedEnvironment::not_unicode(std::string name) {
  return ScopedEnvironment(std::move(name), native_environment::not_unicode_text(), 0);
}

ScopedEnvironment::~ScopedEnvironment() { native_environment::write(name_, saved_); }

}  // namespace runner::test_support
