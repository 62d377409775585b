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
struct ProgramToStart {
  // For lpApplicationName: a short form keeps the extended-length prefix,
  // which Windows takes as it is and which stops Wine from expanding the
  // name to its long form again (past MAX_PATH that start would fail).
  std::wstring application;
  // For the program's own name at the head of the command line, which the
  // program reads back: without the prefix.
  std::wstring in_command_line;
};
ProgramToStart for_starting(const std::wstring& program);

// A working directory as CreateProcessW takes it: past MAX_PATH by its
// short form where the volume keeps those, else as it is.
std::wstring directory_for_starting(const std::wstring& directory);

}  // namespace platform::long_path
