#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

namespace golden_vesk {
namespace {

// An owned descriptor.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// What a file that cannot be read to an end is; null for a regular file
// or a directory.
const char* special_file_kind(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe (FIFO)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISREG(mode) || S_ISDIR(mode)) return nullptr;
  return "of another kind";
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

platform::Result<std::string> read_file_bytes(const std::filesystem::path& path) {
  // Non-blocking, so that a FIFO opens without waiting for a writer; then
  // only a regular file (or a directory, which fails with EISDIR below) is
  // read: a FIFO would block and a device such as /dev/zero never ends.
  const Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return platform::Error::last_os_error();
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return platform::Error::last_os_error();
  if (const char* what = special_file_kind(info.st_mode)) {
    return platform::Error::with_message(
        platform::ErrorKind::InvalidInput,
        std::string("the file is ") + what + ", not a regular file");
  }
  ::fcntl(fd.get(), F_SETFL, 0);
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t count = ::read(fd.get(), buffer, sizeof buffer);
    if (count > 0) {
      content.append(buffer, static_cast<std::size_t>(count));
    } else if (count == 0) {
      return content;
    } else if (errno != EINTR) {
      // A directory opens fine and fails here (EISDIR).
      return platform::Error::last_os_error();
    }
  }
}

platform::Result<void> write_file(const std::filesystem::path& path, std::string_view content) {
  errno = 0;
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return platform::Error::last_os_error();
  errno = 0;
  if (std::fwrite(content.data(), 1, content.size(), file.get()) != content.size() ||
      std::fflush(file.get()) != 0) {
    return platform::Error::from_errno(errno != 0 ? errno : EIO);
  }
  std::FILE* raw = file.release();
  errno = 0;
  if (std::fclose(raw) != 0) return platform::Error::from_errno(errno != 0 ? errno : EIO);
  return {};
}

platform::Error error_from(const std::error_code& code) {
  if (code.category() == std::system_category() || code.category() == std::generic_category()) {
    return platform::Error::from_errno(code.value());
  }
  return platform::Error::with_message(platform::ErrorKind::Other, code.message());
}

}  // namespace golden_vesk
