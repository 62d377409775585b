#include "file_io.h"

#include <cerrno>
#include <cstdio>
#include <memory>

namespace golden_vesk {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

platform::Result<std::string> read_file_bytes(const std::filesystem::path& path) {
  errno = 0;
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) return platform::Error::last_os_error();
  std::string content;
  char buffer[65536];
  for (;;) {
    errno = 0;
    const std::size_t count = std::fread(buffer, 1, sizeof buffer, file.get());
    content.append(buffer, count);
    if (count < sizeof buffer) {
      // A directory opens fine and fails here (EISDIR).
      if (std::ferror(file.get())) {
        return platform::Error::from_errno(errno != 0 ? errno : EIO);
      }
      break;
    }
  }
  return content;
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
