#pragma once

// A file system mounted for one scope (root's right to mount is needed; a
// test that lacks it skips, saying why), detached when the scope ends.

#include <sys/mount.h>

#include <cerrno>
#include <filesystem>

namespace test_support {

class ScopedMount {
 public:
  // mount(2)'s arguments; `data` holds the file system's options.
  ScopedMount(const std::filesystem::path& source, const std::filesystem::path& target,
              const char* type, unsigned long flags, const char* data = nullptr)
      : target_(target) {
    if (::mount(source.c_str(), target.c_str(), type, flags, data) != 0) error_ = errno;
  }
  ~ScopedMount() { detach(); }
  ScopedMount(const ScopedMount&) = delete;
  ScopedMount& operator=(const ScopedMount&) = delete;

  // The error number of the mount, 0 when it is in place.
  int error() const { return error_; }
  void detach() {
    if (error_ == 0 && !detached_) ::umount2(target_.c_str(), MNT_DETACH);
    detached_ = true;
  }

 private:
  std::filesystem::path target_;
  int error_ = 0;
  bool detached_ = false;
};

}  // namespace test_support
