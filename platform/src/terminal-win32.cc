#include "platform/terminal.h"

#include <windows.h>
#include <io.h>

#include <mutex>

#include "wide_text-win32.h"

namespace platform {
namespace {

HANDLE handle_of(int descriptor) {
  switch (descriptor) {
    case 0: return GetStdHandle(STD_INPUT_HANDLE);
    case 1: return GetStdHandle(STD_OUTPUT_HANDLE);
    case 2: return GetStdHandle(STD_ERROR_HANDLE);
    default: return reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  }
}

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

Result<void> write_file(HANDLE handle, std::string_view bytes) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    return Error::from_os_code(ERROR_INVALID_HANDLE);
  }
  while (!bytes.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), piece, &written, nullptr)) return Error::last_os_error();
    if (written == 0) {
      return Error::with_message(ErrorKind::WriteZero, "failed to write whole buffer");
    }
    bytes.remove_prefix(written);
  }
  return {};
}

// A console takes UTF-16, whatever its code page.
Result<void> write_console(HANDLE handle, std::string_view bytes) {
  std::wstring text = wide_text::widen(bytes);
  std::wstring_view rest = text;
  while (!rest.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 8192));
    DWORD written = 0;
    if (!WriteConsoleW(handle, rest.data(), piece, &written, nullptr)) {
      return Error::last_os_error();
    }
    if (written == 0) {
      return Error::with_message(ErrorKind::WriteZero, "failed to write whole buffer");
    }
    rest.remove_prefix(written);
  }
  return {};
}

WORD foreground_attribute(Colour colour) {
  switch (colour) {
    case Colour::Red: return FOREGROUND_RED | FOREGROUND_INTENSITY;
    case Colour::Green: return FOREGROUND_GREEN | FOREGROUND_INTENSITY;
    case Colour::Yellow: return FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY;
    case Colour::Cyan: return FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY;
  }
  return FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
}

}  // namespace

bool stdout_is_terminal() { return is_console(handle_of(standard_output_descriptor)); }

Result<void> write_all(int descriptor, std::string_view bytes) {
  const HANDLE handle = handle_of(descriptor);
  if (is_console(handle)) return write_console(handle, bytes);
  return write_file(handle, bytes);
}

Result<void> write_in_console_colour(int descriptor, std::string_view text, Colour colour) {
  const HANDLE handle = handle_of(descriptor);
  CONSOLE_SCREEN_BUFFER_INFO before{};
  if (!is_console(handle) || !GetConsoleScreenBufferInfo(handle, &before)) {
    return write_all(descriptor, text);
  }
  // Only the foreground changes; the background stays as it was.
  const WORD background = before.wAttributes & 0xF0;
  SetConsoleTextAttribute(handle, background | foreground_attribute(colour));
  Result<void> written = write_console(handle, text);
  SetConsoleTextAttribute(handle, before.wAttributes);
  return written;
}

std::optional<TerminalColours> TerminalColours::from_environment() {
  if (!stdout_is_terminal()) return std::nullopt;
  return TerminalColours::console();
}

}  // namespace platform
