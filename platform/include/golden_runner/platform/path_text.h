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

// Whether the system takes `path` exactly as it stands, with no clean-up of
// separators or "." and ".." parts: on Windows an extended-length path
// (\\?\C:\..., \\?\UNC\server\share\...) or a device path (\\.\...);
// nothing on POSIX systems.
bool is_verbatim_path(const std::filesystem::path& path);

// Whether `path` names the same file from any working directory. On Windows
// a verbatim path and a share (\\server\share\...) are absolute too, which
// the C++ library takes for relative ones.
bool is_absolute_path(const std::filesystem::path& path);

// `path` made absolute against the working directory (an absolute one
// unchanged; a relative one as it is when the working directory is unknown).
std::filesystem::path absolute_path(const std::filesystem::path& path);

}  // namespace platform
