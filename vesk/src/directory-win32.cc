/*
 * Lists and removes directories through the Windows API, with each path first put into the
 * extended form so that length is no limit. remove_tree calls itself on what directory_entries
 * returns, and stops at the first failure with the rest still in place.
 */
#include "directory.h"

#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "golden_runner/platform/path_text.h"

namespace vesk {
namespace {

std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

// A directory search, closed when it goes out of scope.
struct SearchCloser {
  void operator()(HANDLE search) const { FindClose(search); }
};
using Search = std::unique_ptr<void, SearchCloser>;

bool is_missing(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// The path as the file functions take it at any length: absolute, with the
// extended-length prefix (\\?\UNC\ for a share).
std::wstring extended(const std::filesystem::path& path) {
  if (platform::is_verbatim_path(path)) return path.native();
  // Windows does not translate forward slashes in an extended path, so they are turned into
  // backslashes first.
  const std::wstring full = platform::absolute_path(path).make_preferred().native();
  // For example, \\server\share becomes \\?\UNC\server\share: the two leading backslashes give way
  // to the prefix.
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace

std::vector<DirectoryEntry> directory_entries(const std::filesystem::path& dir,
                                              std::error_code& error) {
  error.clear();
  std::vector<DirectoryEntry> entries;
  WIN32_FIND_DATAW found;
  const HANDLE first = FindFirstFileW((extended(dir) + L"\\*").c_str(), &found);
  if (first == INVALID_HANDLE_VALUE) {
    // Both Windows codes become the portable one, which inbox_files compares against to treat a
    // missing inbox as empty.
    error = is_missing(GetLastError()) ? std::make_error_code(std::errc::no_such_file_or_directory)
                                       : last_error();
    return entries;
  }
  const Search search(first);
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const bool directory = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // A link to a file gets false for both flags, so it never counts as a message.
    entries.push_back({dir / found.cFileName, directory, !directory && !link});
  } while (FindNextFileW(search.get(), &found));
  // The loop also ends on a real failure, and this must be asked before another system call
  // replaces the code.
  if (GetLastError() != ERROR_NO_MORE_FILES) error = last_error();
  return entries;
}

std::error_code remove_tree(const std::filesystem::path& path) {
  const std::wstring native = extended(path);
  const DWORD attributes = GetFileAttributesW(native.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return is_missing(GetLastError()) ? std::error_code() : last_error();
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return DeleteFileW(native.c_str()) ? std::error_code() : last_error();
  }
  // A junction or a directory link goes alone; a directory after its entries.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    std::error_code error;
    // The listing is complete and its search closed before the first entry is removed.
    for (const DirectoryEntry& entry : directory_entries(path, error)) {
      if (const std::error_code failed = remove_tree(entry.path)) return failed;
    }
    if (error) return error;
  }
  return RemoveDirectoryW(native.c_str()) ? std::error_code() : last_error();
}

}  // namespace vesk
