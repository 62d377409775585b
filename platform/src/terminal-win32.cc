#include "golden_runner/platform/terminal.h"

#include <windows.h>

#include <mutex>

#include "console-win32.h"
#include "golden_runner/platform/file.h"

namespace platform {
namespace {

using console::handle_of;
using console::is_console;
using console::write_console;

WORD foreground_attribute(Colour colour) {
  switch (colour) {
    case Colour::Red:
      return FOREGROUND_RED | FOREGROUND_INTENSITY;
    case Colour::Green:
      return FOREGROUND_GREEN | FOREGROUND_INTENSITY;
    case Colour::Yellow:
      return FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY;
    case Colour::Cyan:
      return FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY;
  }
  return FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
}

}  // namespace

bool stdout_is_terminal() { return is_console(handle_of(standard_output_descriptor)); }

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
  if (stdout_is_terminal()) return TerminalColours::console();
  // A pipe or a file: the console's attributes would never reach it, while
  // whatever reads it (a terminal further on, a pager, a CI log) reads the
  // ANSI sequences.
  return TerminalColours("\x1B[31m", "\x1B[32m", "\x1B[33m", "\x1B[36m", "\x1B[0m");
}

}  // namespace platform
