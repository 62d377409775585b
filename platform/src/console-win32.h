#pragma once

// Standard handles and consoles: what writing to a descriptor and colouring
// the console both need.

#include <windows.h>

#include <string_view>

#include "golden_runner/platform/result.h"

namespace platform::console {

// The handle behind a C runtime descriptor; 0, 1 and 2 are the process's
// standard handles.
HANDLE handle_of(int descriptor);

bool is_console(HANDLE handle);

// Writes UTF-8 `bytes` to a console, which takes UTF-16 whatever its code
// page.
Result<void> write_console(HANDLE handle, std::string_view bytes);

}  // namespace platform::console
