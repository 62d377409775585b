/*
 * Maps descriptors to Windows handles, tells consoles from other handles, and writes UTF-8 to a
 * console as UTF-16.
 */
#include "console-win32.h"

#include <io.h>

#include <algorithm>
#include <string>

#include "wide_text-win32.h"

namespace platform::console {

HANDLE handle_of(int descriptor) {
  switch (descriptor) {
    case 0:
      return GetStdHandle(STD_INPUT_HANDLE);
    case 1:
      return GetStdHandle(STD_OUTPUT_HANDLE);
    case 2:
      return GetStdHandle(STD_ERROR_HANDLE);
    default:
      return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  }
}

// GetConsoleMode fails for files and pipes, which makes it the test for a console.
bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

Result<void> write_console(HANDLE handle, std::string_view bytes) {
  // All bytes are converted before splitting, so no piece boundary can cut a UTF-8 sequence.
  std::wstring text = wide_text::widen(bytes);
  std::wstring_view rest = text;
  while (!rest.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 8192));
    DWORD written = 0;
    if (!WriteConsoleW(handle, rest.data(), piece, &written, nullptr)) {
      return Error::last_os_error();
    }
    // Success with nothing written would otherwise repeat this loop forever.
    if (written == 0) {
      return Error::with_message(ErrorKind::WriteZero, "failed to write whole buffer");
    }
    rest.remove_prefix(written);
  }
  return {};
}

}  // namespace platform::console
