#pragma once

// Replacing a file's whole content so that a reader, or a crash, only ever
// meets the old content or the new one, never a part of either.

#include <filesystem>
#include <string_view>

#include "platform/result.h"

namespace platform {

// Writes `content` to a new file beside `path` (a hidden name: "." and the
// file's name, ".new-" and six letters or digits, made for this writer
// alone), flushes it to the storage device and renames it over `path`. An
// existing file's permission bits are kept (where the system has them); a
// new one gets the usual ones. On any error the temporary file is removed
// and `path` is left as it was.
Result<void> replace_file_atomically(const std::filesystem::path& path, std::string_view content);

// Creates `path` empty when it does not exist; leaves an existing file as it is.
Result<void> touch_file(const std::filesystem::path& path);

}  // namespace platform
