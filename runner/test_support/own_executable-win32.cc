/*
 * Asks Windows for the running program's file name in a maximum-size buffer, then cuts it to the
 * returned length.
 */
#include "test_support/own_executable.h"

#include <windows.h>

#include <string>

namespace runner::test_support {

std::filesystem::path own_executable() {
  std::wstring path(32768, L'\0');  // the longest path Windows knows
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  return path;
}

}  // namespace runner::test_support
