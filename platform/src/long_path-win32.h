#pragma once

// Paths past the classic length limit of the Windows file functions.

#include <filesystem>
#include <string>
#include <string_view>

namespace platform::long_path {

// The path as the file functions take it at any length: an absolute path
// that the classic limit could refuse gets the extended-length prefix
// (\\?\, or \\?\UNC\ for a share), with backslashes as its separators;
// any other path is given as it is.
std::wstring for_system(const std::filesystem::path& path);

// A path given by for_system (or built on one) as it is shown to people:
// without the prefix.
std::wstring for_display(std::wstring_view path);

// A program's path as CreateProcessW takes it, which is never past
// MAX_PATH: a longer one by its short (8.3) form where the volume keeps
// those, else as it is (and the start fails with the system's error).
std::wstring for_starting(const std::wstring& program);

}  // namespace platform::long_path
