#pragma once

// What the fake tool does differently on each system.

#include <string>

// The streams pass bytes unchanged (no line-end translation on Windows).
void use_binary_streams();

// Writes `text` to standard error a second after the tool has exited, from
// a process that holds both output streams open until then; false when that
// process cannot be started.
bool write_stderr_later(const std::string& text);

// The argument with which the tool starts itself as that process (on
// Windows), and what the process then does: waits, writes, ends.
inline constexpr const char* kLateStderrArgument = "--late-stderr";
int run_late_stderr_writer();
