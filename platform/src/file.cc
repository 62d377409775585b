#include "golden_runner/platform/file.h"

#include <cerrno>

namespace platform {

Result<void> write_file(const std::filesystem::path& path, std::string_view content) {
  auto opened = open_c_file(path, "wb");
  if (!opened) return opened.error();
  CFile file = std::move(opened).value();
  const auto c_library_error = [] { return Error::from_errno(errno != 0 ? errno : EIO); };
  errno = 0;
  if (std::fwrite(content.data(), 1, content.size(), file.get()) != content.size() ||
      std::fflush(file.get()) != 0) {
    return c_library_error();
  }
  std::FILE* raw = file.release();
  errno = 0;
  if (std::fclose(raw) != 0) return c_library_error();
  return {};
}

Error error_from(const std::error_code& code) {
  if (code.category() == std::generic_category()) return Error::from_errno(code.value());
  if (code.category() == std::system_category()) return Error::from_os_code(code.value());
  return Error::with_message(ErrorKind::Other, code.message());
}

}  // namespace platform
