#pragma once

#include <windows.h>

#include "owned_handle.h"

namespace platform {

struct HandleTraits {
  using Raw = HANDLE;
  static constexpr HANDLE empty() { return nullptr; }
  // Some calls give INVALID_HANDLE_VALUE for no handle: there is nothing
  // to close then.
  static void close(HANDLE handle) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

// An owned kernel handle.
using Handle = OwnedHandle<HandleTraits>;

}  // namespace platform
