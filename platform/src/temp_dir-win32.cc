#include "golden_runner/platform/temp_dir.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "golden_runner/platform/environment.h"
#include "golden_runner/platform/path_text.h"
#include "long_path-win32.h"
#include "temp_dir_system.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// --- Removal -------------------------------------------------------------
//
// A junction or symbolic link inside the tree (both are reparse points) is
// removed as an entry of its own and never entered, so the removal cannot
// reach what it points to.

bool is_link(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool is_directory(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

// The first error of a removal, with the path it concerns.
using FirstError = std::optional<Error>;

void note(FirstError& first, const std::wstring& path) {
  if (!first) {
    first = path_error(Error::last_os_error(), path_text(fs::path(long_path::for_display(path))));
  }
}

// A read-only file or directory cannot be deleted until the flag is gone.
template <class Remove>
void remove_clearing_read_only(const std::wstring& path, DWORD attributes, Remove remove,
                               FirstError& first) {
  if (remove(path.c_str())) return;
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
      SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY}) &&
      remove(path.c_str())) {
    return;
  }
  note(first, path);
}

void remove_entry(const std::wstring& path, DWORD attributes, FirstError& first);

void remove_contents(const std::wstring& directory, FirstError& first) {
  struct Entry {
    std::wstring path;
    DWORD attributes;
  };
  // Names are collected before anything is removed.
  std::vector<Entry> entries;
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((directory + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    note(first, directory);
    return;
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") {
      entries.push_back({directory + L"\\" + found.cFileName, found.dwFileAttributes});
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  for (const Entry& entry : entries) remove_entry(entry.path, entry.attributes, first);
}

void remove_entry(const std::wstring& path, DWORD attributes, FirstError& first) {
  if (is_directory(attributes)) {
    // A directory link goes with RemoveDirectoryW, which removes the link.
    if (!is_link(attributes)) remove_contents(path, first);
    remove_clearing_read_only(
        path, attributes, [](const wchar_t* p) { return RemoveDirectoryW(p) != 0; }, first);
  } else {
    remove_clearing_read_only(
        path, attributes, [](const wchar_t* p) { return DeleteFileW(p) != 0; }, first);
  }
}

}  // namespace

std::optional<Error> remove_tree(const fs::path& path) {
  const std::wstring native = long_path::for_system(path);
  const DWORD attributes = GetFileAttributesW(native.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
  FirstError first;
  remove_entry(native, attributes, first);
  return first;
}

std::optional<Error> make_private_directory(const fs::path& path) {
  // The new directory inherits the access rules of the user's temporary
  // directory, which only that user (and administrators) may enter.
  if (CreateDirectoryW(long_path::for_system(path).c_str(), nullptr)) return std::nullopt;
  return Error::last_os_error();
}

// The order in which GetTempPathW looks, read here at any length (Wine's
// GetTempPathW refuses a directory past MAX_PATH).
Result<fs::path> system_temp_dir() {
  for (const char* name : {"TMP", "TEMP", "USERPROFILE"}) {
    const std::optional<std::string> value = environment_variable(name);
    if (value && !value->empty()) return absolute_path(path_from_text(*value));
  }
  std::wstring windows(MAX_PATH, L'\0');
  for (;;) {
    const UINT length = GetWindowsDirectoryW(windows.data(), static_cast<UINT>(windows.size()));
    if (length == 0) {
      const Error error = Error::last_os_error();
      return Error::custom(error.kind(),
                           "no temporary directory: TMP, TEMP and USERPROFILE are unset, and "
                           "GetWindowsDirectoryW failed: " +
                               error.text(),
                           error.debug());
    }
    if (length < windows.size()) {
      windows.resize(length);
      return absolute_path(fs::path(windows));
    }
    windows.resize(length);  // the size it needs, terminator included
  }
}

}  // namespace platform
