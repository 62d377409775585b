#pragma once

// Paths as the program's UTF-8 text and back: the native bytes on POSIX
// systems, the UTF-16 path converted on Windows.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

// The path's text in UTF-8 (on Windows an unpaired surrogate becomes U+FFFD).
std::string path_text(const std::filesystem::path& path);

// The path that UTF-8 `text` names.
std::filesystem::path path_from_text(std::string_view text);

}  // namespace platform
