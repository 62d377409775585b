/*
 * Reads and changes variables through the wide Windows calls, where a null value passed to the
 * setter removes the variable.
 */
#include "test_support/native_environment.h"

#include <windows.h>

namespace runner::test_support::native_environment {

namespace {

std::wstring wide_name(const std::string& name) {
  return std::wstring(name.begin(), name.end());  // the tests' names are ASCII
}

}  // namespace

std::optional<NativeText> read(const std::string& name) {
  const std::wstring key = wide_name(name);
  // Cleared first because the zero-size branch below relies on the last error to tell unset from
  // empty.
  SetLastError(ERROR_SUCCESS);
  const DWORD size = GetEnvironmentVariableW(key.c_str(), nullptr, 0);
  if (size == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return NativeText();
  }
  // This size counts the terminating null, the next call's length does not: "abc" gives 4, then 3.
  NativeText value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(key.c_str(), value.data(), size);
  value.resize(length);
  return value;
}

void write(const std::string& name, const std::optional<NativeText>& value) {
  SetEnvironmentVariableW(wide_name(name).c_str(), value ? value->c_str() : nullptr);
}

NativeText not_unicode_text() { return NativeText(L"bad ") + wchar_t(0xD800); }

}  // namespace runner::test_support::native_environment
