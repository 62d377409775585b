#pragma once

// Whether the tests run under Wine, which some Windows tests cannot get
// past (it makes no junctions or symbolic links, and has no bash).

#ifdef _WIN32
#include <windows.h>
#endif

namespace test_support {

inline bool running_under_wine() {
#ifdef _WIN32
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
  return false;
#endif
}

}  // namespace test_support
