#pragma once

// Unbuffered writes to the process's standard streams, each in one piece.
// Errors are ignored: these carry the runner's last words.

#include <string_view>

namespace runner {

void write_to_stdout(std::string_view bytes);
void write_to_stderr(std::string_view bytes);

}  // namespace runner
