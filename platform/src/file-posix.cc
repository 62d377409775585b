#include "golden_runner/platform/file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "broken_pipe_state-posix.h"
#include "fd-posix.h"

namespace platform {

Result<CFile> open_c_file(const std::filesystem::path& path, const char* mode) {
  errno = 0;
  CFile file(std::fopen(path.c_str(), mode));
  if (!file) return c_stream_error();
  return Result<CFile>(std::move(file));
}

namespace {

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

Result<void> write_every_byte(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Error::last_os_error();
    }
    if (written == 0) {
      return Error::with_message(ErrorKind::WriteZero, "failed to write whole buffer");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

Result<std::string> read_file(const std::filesystem::path& path) {
  // Non-blocking, so that a FIFO opens without waiting for a writer; then
  // only a regular file (or a directory, which fails with EISDIR below) is
  // read: a FIFO would block and a device such as /dev/zero never ends.
  const Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return Error::last_os_error();
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return Error::last_os_error();
  if (const char* what = special_file_kind(info.st_mode)) {
    return Error::with_message(ErrorKind::InvalidInput,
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
      return Error::last_os_error();
    }
  }
}

// A reader that went away (`... | head`) must give the writer an error, not
// end the process by SIGPIPE while tests still hold their homes: the signal
// is blocked for the write, and the one the write raised is taken back.
Result<void> write_all(int descriptor, std::string_view bytes) {
  if (const sigset_t* before = broken_pipe::mask_before_block()) {
    // A BrokenPipeBlock on this thread already keeps the signal blocked.
    Result<void> result = write_every_byte(descriptor, bytes);
    if (!result && result.error().os_code() == EPIPE && ::sigismember(before, SIGPIPE) == 0) {
      broken_pipe::discard_pending();
    }
    return result;
  }
  sigset_t broken_pipe;
  sigset_t previous;
  ::sigemptyset(&broken_pipe);
  ::sigaddset(&broken_pipe, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &broken_pipe, &previous);
  Result<void> result = write_every_byte(descriptor, bytes);
  if (!result && result.error().os_code() == EPIPE && ::sigismember(&previous, SIGPIPE) == 0) {
    broken_pipe::discard_pending();
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

}  // namespace platform
