#include "platform/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <system_error>

namespace platform {
namespace {

namespace fs = std::filesystem;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

Error error_of(const std::error_code& code) {
  if (code.category() == std::generic_category()) return Error::from_errno(code.value());
  return Error::with_message(ErrorKind::Other, code.message());
}

Error errno_or(ErrorKind fallback) {
  return errno != 0 ? Error::last_os_error() : Error::of_kind(fallback);
}

// A name beside `path` that no other writer uses: the rename is only atomic
// within one directory, and two writers must not share a temporary file.
fs::path temporary_beside(const fs::path& path) {
  static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::string suffix = ".tmp";
  for (int i = 0; i < 6; ++i) suffix += letters[device() % letters.size()];
  fs::path temporary = path;
  temporary += suffix;
  return temporary;
}

Result<void> write_whole(const fs::path& path, std::string_view content) {
  errno = 0;
  File file(std::fopen(path.string().c_str(), "wb"));
  if (!file) return errno_or(ErrorKind::Other);
  if (!content.empty() && std::fwrite(content.data(), 1, content.size(), file.get()) != content.size()) {
    return errno_or(ErrorKind::WriteZero);
  }
  errno = 0;
  if (std::fclose(file.release()) != 0) return errno_or(ErrorKind::Other);
  return {};
}

}  // namespace

Result<void> replace_file_atomically(const fs::path& path, std::string_view content) {
  const fs::path temporary = temporary_beside(path);
  if (auto written = write_whole(temporary, content); !written) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return written;
  }
  std::error_code renamed;
  fs::rename(temporary, path, renamed);
  if (renamed) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return error_of(renamed);
  }
  return {};
}

Result<void> touch_file(const fs::path& path) {
  errno = 0;
  // Append mode creates a missing file and leaves an existing one whole.
  File file(std::fopen(path.string().c_str(), "ab"));
  if (!file) return errno_or(ErrorKind::Other);
  return {};
}

}  // namespace platform
