#pragma once

// Whether the report on standard output stands in the middle of a line, so
// that an ending there (an interrupt while a test runs at one thread, after
// "test NAME ... ") can end that line before its own.

#include <string_view>

namespace runner {

// Notes what the report just wrote to standard output.
void note_written_to_stdout(std::string_view bytes);
// Ends the report's open line, if it has one.
void end_open_stdout_line();

}  // namespace runner
