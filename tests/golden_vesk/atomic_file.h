#pragma once

// Replacing a file's content so that a reader, or a process killed half-way,
// sees either the old content or the new one, never a part.

#include <filesystem>
#include <string_view>

#include "platform/result.h"

namespace golden_vesk {

// Writes `content` to a new file beside `path` (a hidden name ending in
// ".bless-" and six letters or digits), flushes it to the disk and renames
// it over `path`. An existing file keeps its permissions; a new one gets the
// usual ones. On any error the temporary file is removed and `path` is left
// as it was.
platform::Result<void> replace_file(const std::filesystem::path& path, std::string_view content);

}  // namespace golden_vesk
