#pragma once

// Listing and removing directories. On Windows the C++ library lists no
// directory past MAX_PATH, and so removes no tree there either: these go
// through the system there (directory-posix.cc, directory-win32.cc).

#include <filesystem>
#include <system_error>
#include <vector>

namespace vesk {

struct DirectoryEntry {
  std::filesystem::path path;
  // As std::filesystem::directory_entry tells them: a link is what it
  // points to on POSIX systems.
  bool is_directory = false;
  bool is_regular_file = false;
};

// The entries of `dir`, without "." and "..", in no particular order.
// A directory that is not there is errc::no_such_file_or_directory.
std::vector<DirectoryEntry> directory_entries(const std::filesystem::path& dir,
                                              std::error_code& error);

// Removes `path` and, for a directory, everything in it; a link is removed,
// never followed. Nothing there is no error.
std::error_code remove_tree(const std::filesystem::path& path);

}  // namespace vesk
