/*
 * Implements the file handle with POSIX descriptors, where -1 means none. Calls interrupted by a
 * signal are repeated, except close. A caller writes, syncs, closes and then renames, so the final
 * name never shows a partial file.
 */
#include "durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace vesk {
namespace {

// Must run right after the failed call, before errno changes. The generic category lets EEXIST
// compare equal to errc::file_exists, on which store_message tries another name.
std::error_code last_error() { return {errno, std::generic_category()}; }

}  // namespace

DurableFile DurableFile::create_new(const std::filesystem::path& path, std::error_code& error) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  } while (fd < 0 && errno == EINTR);
  error = fd < 0 ? last_error() : std::error_code();
  return DurableFile(fd);
}

std::error_code DurableFile::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    // A write may take fewer bytes than asked: after 40000 of 65536, the loop goes on with the
    // other 25536.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

std::error_code DurableFile::sync() {
  while (::fsync(fd_) != 0) {
    if (errno != EINTR) return last_error();
  }
  return {};
}

std::error_code DurableFile::close() {
  if (fd_ < 0) return {};
  // Linux releases the descriptor even when close fails, so it is never
  // retried.
  int result = ::close(std::exchange(fd_, -1));
  return result == 0 ? std::error_code() : last_error();
}

std::error_code sync_directory(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return last_error();
  std::error_code error;
  // The error is saved before close, which could overwrite errno.
  if (::fsync(fd) != 0) error = last_error();
  ::close(fd);
  return error;
}

std::error_code durable_rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  return error;
}

long process_id() { return static_cast<long>(::getpid()); }

}  // namespace vesk
