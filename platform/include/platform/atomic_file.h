#pragma once

// Replacing a file's whole content so that a reader, or a crash, only ever
// meets the old content or the new one, never a part of either.

#include <filesystem>
#include <string_view>

#include "platform/result.h"

namespace platform {

// Writes `content` to a temporary file beside `path` and renames it over
// `path`. On failure the temporary file is removed and `path` is untouched.
Result<void> replace_file_atomically(const std::filesystem::path& path, std::string_view content);

// Creates `path` empty when it does not exist; leaves an existing file as it is.
Result<void> touch_file(const std::filesystem::path& path);

}  // namespace platform
