/*
 * Writes the new content to a temporary file in the target's directory, then renames it over the
 * target. TemporaryFile owns both the descriptor and the name, and its destructor deletes the file
 * until keep() is called, so each early return in replace_file cleans up. The flush comes before
 * the rename, so that the target's name does not reach the disk ahead of its content.
 */
#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <utility>

#include "platform/os_error.h"

namespace golden_vesk {
namespace {

namespace fs = std::filesystem;

// Bounds the retries when a random name is already taken.
constexpr int kNameAttempts = 100;

std::string random_suffix() {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  // The size counts the terminating null: 62 characters give 63, so the last index is 61, the '9'.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
  std::string suffix(6, ' ');
  for (char& c : suffix) c = kChars[pick(device)];
  return suffix;
}

// A new file beside `target`, open for writing; removed again unless kept.
class TemporaryFile {
 public:
  static platform::Result<TemporaryFile> create_beside(const fs::path& target) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      // Appended piece by piece: GCC 12's optimised build misreads a chain
      // of string additions here as an overlapping copy.
      std::string name = ".";
      name += target.filename().string();
      name += ".bless-";
      name += random_suffix();
      fs::path path = target.parent_path() / name;
      // O_EXCL makes an existing name fail with EEXIST instead of opening that file, and the loop
      // draws another suffix. The umask narrows 0666 to the usual permissions.
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0) return TemporaryFile(fd, std::move(path));
      if (errno != EEXIST) return platform::Error::last_os_error();
    }
    return platform::Error::from_errno(EEXIST);
  }

  // The source is left with no descriptor and marked as kept, so its destructor neither closes nor
  // deletes what the new owner holds.
  TemporaryFile(TemporaryFile&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)),
        path_(std::move(other.path_)),
        kept_(std::exchange(other.kept_, true)) {}
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(path_.c_str());
  }

  int fd() const { return fd_; }
  const fs::path& path() const { return path_; }

  platform::Result<void> close() {
    // Cleared before closing, so the destructor does not close the number again even if this close
    // fails.
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return platform::Error::last_os_error();
    return {};
  }
  void keep() { kept_ = true; }

 private:
  TemporaryFile(int fd, fs::path path) : fd_(fd), path_(std::move(path)) {}

  int fd_;
  fs::path path_;
  bool kept_ = false;
};

platform::Result<void> write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    // A write may take only part: if 4 of 10 bytes go out, the loop continues with the other 6.
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return platform::Error::last_os_error();
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

// So that the rename itself survives a crash of the machine; best effort.
void sync_directory(const fs::path& directory) {
  const int fd =
      ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

platform::Result<void> replace_file(const fs::path& path, std::string_view content) {
  auto created = TemporaryFile::create_beside(path);
  if (!created) return created.error();
  TemporaryFile temp = std::move(created).value();

  struct stat existing {};
  // A failed stat, as for a new target, leaves the creation mode. The mask drops the file type
  // bits: 0100644 becomes 0644.
  if (::stat(path.c_str(), &existing) == 0 && ::fchmod(temp.fd(), existing.st_mode & 07777) != 0) {
    return platform::Error::last_os_error();
  }
  if (auto written = write_all(temp.fd(), content); !written) return written;
  if (::fsync(temp.fd()) != 0) return platform::Error::last_os_error();
  if (auto closed = temp.close(); !closed) return closed;
  if (::rename(temp.path().c_str(), path.c_str()) != 0) return platform::Error::last_os_error();
  // The temporary name is gone after the rename, so the destructor must not unlink it.
  temp.keep();
  sync_directory(path.parent_path());
  return {};
}

}  // namespace golden_vesk
