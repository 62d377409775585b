#pragma once

// Whole-file reads and writes that report the operating system's error.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/os_error.h"
#include "platform/result.h"

namespace golden_vesk {

// The whole file as bytes.
platform::Result<std::string> read_file_bytes(const std::filesystem::path& path);

// The whole file, which must be valid UTF-8; otherwise an InvalidData error
// whose text is "stream did not contain valid UTF-8".
platform::Result<std::string> read_file_text(const std::filesystem::path& path);

// Creates or empties the file and writes `content` in full.
platform::Result<void> write_file(const std::filesystem::path& path, std::string_view content);

// The I/O error behind a std::filesystem error code.
platform::Error error_from(const std::error_code& code);

}  // namespace golden_vesk
