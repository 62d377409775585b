#pragma once

// Golden files that hold text (exit codes, the arguments of data cases).

#include <filesystem>
#include <string>

#include "golden_runner/platform/result.h"

namespace golden {

// The whole file, which must be valid UTF-8; otherwise an InvalidData error
// whose text is "stream did not contain valid UTF-8". Read as
// platform::read_file reads.
platform::Result<std::string> read_file_text(const std::filesystem::path& path);

}  // namespace golden
