#pragma once

// One writer at a time in a directory: a lock that processes take on a
// directory they rewrite (bless on the golden files), held until it ends or
// the process does, however the process ends.

#include <cstdint>
#include <filesystem>
#include <functional>

#include "golden_runner/platform/result.h"

namespace platform {

class DirectoryLock {
 public:
  // Takes the lock on `directory`, waiting while another process holds it;
  // `on_wait` is called once before that wait. Nothing is left in the
  // directory (on Windows a lock file, ".lock-directory", is there while the
  // lock is held). Errors: the directory cannot be opened.
  static Result<DirectoryLock> take(const std::filesystem::path& directory,
                                    const std::function<void()>& on_wait);

  DirectoryLock(DirectoryLock&& other) noexcept;
  DirectoryLock& operator=(DirectoryLock&&) = delete;
  DirectoryLock(const DirectoryLock&) = delete;
  ~DirectoryLock();

 private:
  explicit DirectoryLock(std::intptr_t handle) : handle_(handle) {}

  std::intptr_t handle_;  // a descriptor (POSIX) or a HANDLE (Windows); -1 when moved from
};

}  // namespace platform
