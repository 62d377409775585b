#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "fd-posix.h"
#include "golden_runner/platform/file.h"
#include "new_file.h"

namespace platform::new_file {

namespace fs = std::filesystem;

Result<void> write(const fs::path& path, const ContentPieces& content,
                   std::optional<fs::perms> mode) {
  // O_EXCL: never a file that someone else made, nor one a link points to.
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd) return Error::last_os_error();
  RemovedUnlessKept removed(path);
  if (mode && ::fchmod(fd.get(), static_cast<mode_t>(*mode) & 07777) != 0) {
    return Error::last_os_error();
  }
  const int descriptor = fd.get();
  if (auto written = content(
          [descriptor](std::string_view piece) { return platform::write_all(descriptor, piece); });
      !written) {
    return written;
  }
  if (::fsync(fd.get()) != 0) return Error::last_os_error();
  if (::close(fd.release()) != 0) return Error::last_os_error();
  removed.keep();
  return {};
}

void sync_directory(const fs::path& directory) {
  const Fd fd(
      ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) ::fsync(fd.get());
}

}  // namespace platform::new_file

namespace platform {

Result<void> may_write_in_place(const std::filesystem::path& path) {
  // Asked, not tried: a file opened for writing tells every watcher of it
  // that it was written when it is closed. The effective ids decide, as
  // for an open; the answer covers the permission bits, ACLs, a read-only
  // file system and an immutable file.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
    return Error::last_os_error();
  }
  return {};
}

}  // namespace platform
