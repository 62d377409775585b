#include "platform/environment.h"

#include <windows.h>
#include <shellapi.h>

#include "wide_text-win32.h"

namespace platform {

std::vector<std::string> process_arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(wide_text::narrow(wide[i]));
  LocalFree(wide);
  return arguments;
}

std::optional<std::string> environment_variable(const std::string& name) {
  const std::wstring wide_name = wide_text::widen(name);
  std::wstring value(256, L'\0');
  for (;;) {
    SetLastError(ERROR_SUCCESS);
    const DWORD length =
        GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (length < value.size()) {
      value.resize(length);
      return wide_text::narrow_exact(value);
    }
    value.resize(length);  // the size it needs, terminator included
  }
}

}  // namespace platform
