/*
 * Opens a C stream through _wfopen, which takes both path and mode as wide strings.
 */
#include "platform/c_file.h"

#include <cerrno>
#include <utility>
#include <string>

#include "long_path-win32.h"

namespace platform {

Result<CFile> open_c_file(const std::filesystem::path& path, const char* mode) {
  const std::string narrow_mode = mode;  // ASCII letters
  // Widening one char at a time is correct only because mode strings are ASCII.
  const std::wstring wide_mode(narrow_mode.begin(), narrow_mode.end());
  errno = 0;
  CFile file(_wfopen(long_path::for_system(path).c_str(), wide_mode.c_str()));
  if (!file) return errno != 0 ? Error::from_errno(errno) : Error::of_kind(ErrorKind::Other);
  return Result<CFile>(std::move(file));
}

}  // namespace platform
