#pragma once

// Unbuffered writes to the process's standard streams, each in one piece.
// Errors are ignored: these carry the runner's last words.

#include <string_view>

namespace runner {

void write_to_stdout(std::string_view bytes);
void write_to_stderr(std::string_view bytes);

// The report on standard output notes what it wrote last, so that an
// ending in the middle of a line (an interrupt while a test runs at one
// thread: "test NAME ... ") can end that line before its own.
void note_written_to_stdout(std::string_view bytes);
// Ends the report's open line, if it has one.
void end_open_stdout_line();

}  // namespace runner
