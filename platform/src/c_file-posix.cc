/*
 * Opens a C stream, clearing errno first so that a failure never reports a code left by an earlier
 * call.
 */
#include "platform/c_file.h"

#include <cerrno>
#include <utility>

namespace platform {

Result<CFile> open_c_file(const std::filesystem::path& path, const char* mode) {
  errno = 0;
  CFile file(std::fopen(path.c_str(), mode));
  if (!file) return errno != 0 ? Error::from_errno(errno) : Error::of_kind(ErrorKind::Other);
  return Result<CFile>(std::move(file));
}

}  // namespace platform
