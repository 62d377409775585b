#pragma once

// Command lines of Windows programs, which get their arguments as one line
// of text and split it themselves (the Microsoft C runtime's rules). Plain
// text work, so it builds and is tested everywhere.

#include <string>
#include <string_view>

namespace platform {

// Appends a blank and `arg` so that the C runtime splits it back out
// exactly: quoted when it is empty or holds a blank or a quote; inside the
// quotes a run of backslashes is doubled where a quote (escaped) or the
// closing quote follows it.
void append_windows_argument(std::wstring& line, std::wstring_view arg);

}  // namespace platform
