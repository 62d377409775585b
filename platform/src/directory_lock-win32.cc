#include <windows.h>

#include <chrono>
#include <thread>
#include <utility>

#include "golden_runner/platform/directory_lock.h"
#include "long_path-win32.h"

namespace platform {

// A directory handle takes no lock: a file in it, shared with nobody and
// deleted when its last handle closes (the process's end included).
Result<DirectoryLock> DirectoryLock::take(const std::filesystem::path& directory,
                                          const std::function<void()>& on_wait) {
  const std::wstring path = long_path::for_system(directory / ".lock-directory");
  bool waited = false;
  // A lock file that its last holder just closed is briefly pending deletion
  // (access denied); a directory that may not be written stays so.
  int denied = 0;
  for (;;) {
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) return DirectoryLock(reinterpret_cast<std::intptr_t>(file));
    const DWORD code = GetLastError();
    const bool pending = code == ERROR_ACCESS_DENIED && ++denied < 20;
    if (code != ERROR_SHARING_VIOLATION && !pending) {
      return Error::from_os_code(static_cast<int>(code));
    }
    if (!waited && on_wait) on_wait();
    waited = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)) {}

DirectoryLock::~DirectoryLock() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace platform
