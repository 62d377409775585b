#include "file_io.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace golden_vesk {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The C runtime's error number, as the system error it stands for.
platform::Error last_error() { return platform::Error::from_errno(errno != 0 ? errno : EIO); }

}  // namespace

// The path's UTF-16 form opens the file whatever the code page.
platform::Result<std::string> read_file_bytes(const std::filesystem::path& path) {
  errno = 0;
  File file(_wfopen(path.c_str(), L"rb"));
  if (!file) return last_error();
  // Only a file on a disk is read: a pipe would block, a device (NUL, CON)
  // may never end.
  const DWORD type = GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file.get()))));
  if (type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR) {
    return platform::Error::with_message(
        platform::ErrorKind::InvalidInput,
        type == FILE_TYPE_PIPE ? "the file is a named pipe, not a regular file"
                               : "the file is a character device, not a regular file");
  }
  std::string content;
  char buffer[65536];
  for (;;) {
    errno = 0;
    const std::size_t count = std::fread(buffer, 1, sizeof buffer, file.get());
    content.append(buffer, count);
    if (count < sizeof buffer) {
      if (std::ferror(file.get())) return last_error();
      break;
    }
  }
  return content;
}

platform::Result<void> write_file(const std::filesystem::path& path, std::string_view content) {
  errno = 0;
  File file(_wfopen(path.c_str(), L"wb"));
  if (!file) return last_error();
  errno = 0;
  if (std::fwrite(content.data(), 1, content.size(), file.get()) != content.size() ||
      std::fflush(file.get()) != 0) {
    return last_error();
  }
  std::FILE* raw = file.release();
  errno = 0;
  if (std::fclose(raw) != 0) return last_error();
  return {};
}

// std::filesystem reports the system's own codes in the system category
// and the C runtime's error numbers in the generic one.
platform::Error error_from(const std::error_code& code) {
  if (code.category() == std::system_category()) return platform::Error::from_os_code(code.value());
  if (code.category() == std::generic_category()) return platform::Error::from_errno(code.value());
  return platform::Error::with_message(platform::ErrorKind::Other, code.message());
}

}  // namespace golden_vesk
