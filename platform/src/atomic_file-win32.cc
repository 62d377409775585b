#include <windows.h>

#include <algorithm>

#include "handle-win32.h"
#include "long_path-win32.h"
#include "new_file.h"

namespace platform::new_file {
namespace {

namespace fs = std::filesystem;

Result<void> write_all(HANDLE file, std::string_view content) {
  while (!content.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1 << 20));
    DWORD written = 0;
    if (!WriteFile(file, content.data(), piece, &written, nullptr)) {
      return Error::last_os_error();
    }
    content.remove_prefix(written);
  }
  return {};
}

// Takes the file, so that it is closed before a failed file is removed.
Result<void> write_and_close(Handle file, const ContentPieces& content) {
  const HANDLE handle = file.get();
  if (auto written = content([handle](std::string_view piece) { return write_all(handle, piece); });
      !written) {
    return written;
  }
  if (!FlushFileBuffers(file.get())) return Error::last_os_error();
  if (!CloseHandle(file.release())) return Error::last_os_error();
  return {};
}

}  // namespace

// Windows has no permission bits to keep: `mode` is not used.
Result<void> write(const fs::path& path, const ContentPieces& content, std::optional<fs::perms>) {
  // CREATE_NEW fails when anything is there; a link is never followed into
  // a file that exists.
  const HANDLE created = CreateFileW(long_path::for_system(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                     CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (created == INVALID_HANDLE_VALUE) return Error::last_os_error();
  RemovedUnlessKept removed(path);
  if (auto written = write_and_close(Handle(created), content); !written) return written;
  removed.keep();
  return {};
}

// A directory's entries need no flush of their own here.
void sync_directory(const fs::path&) {}

}  // namespace platform::new_file

namespace platform {

Result<void> may_write_in_place(const std::filesystem::path& path) {
  // Every sharing mode: a reader or writer elsewhere is no refusal.
  const HANDLE file = CreateFileW(long_path::for_system(path).c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
    return Error::from_os_code(static_cast<int>(code));
  }
  CloseHandle(file);
  return {};
}

}  // namespace platform
