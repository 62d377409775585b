#pragma once

// Lines that a failure adds below its specified text, so that it says why
// and not only what: what the tool wrote when its exit code was wrong, and
// what a golden file holds when it could not be read as a number.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "golden_runner/platform/process.h"

namespace golden {

// How much of each output stream the context shows: its end.
inline constexpr std::size_t kContextTailBytes = 4096;

// The end of the run's standard error and standard output, each labelled
// with its size and decoded as UTF-8 (U+FFFD for invalid bytes), every line
// indented by "  | ". No line feed at the end.
std::string run_output_context(const platform::RunOutput& output);

// The golden file's path and its first bytes, quoted so that every byte
// shows. No line feed at the end.
std::string golden_file_context(const std::filesystem::path& path, std::string_view content);

}  // namespace golden
