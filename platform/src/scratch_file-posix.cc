/*
 * Opens a temporary file that loses its name as soon as it exists, hands it out as a C stream, and
 * moves such a stream to a 64-bit offset.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "fd-posix.h"
#include "golden_runner/platform/scratch_file.h"
#include "golden_runner/platform/temp_dir.h"
#include "scratch_seek.h"

namespace platform {

Result<CFile> open_scratch_file() {
  const Result<std::filesystem::path> directory = system_temp_dir();
  if (!directory) return directory.error();
  std::string name = (directory.value() / ".scratch-XXXXXX").string();
  Fd fd(::mkostemp(name.data(), O_CLOEXEC));
  if (!fd) return Error::last_os_error();
  // Unnamed at once: a kill leaves nothing behind.
  ::unlink(name.c_str());
  CFile file(::fdopen(fd.get(), "w+b"));
  if (!file) return Error::last_os_error();
  // The stream owns the descriptor from here on and closes it; letting go any earlier would leak
  // it when fdopen fails.
  fd.release();
  return Result<CFile>(std::move(file));
}

}  // namespace platform

namespace platform {

bool seek_c_file(std::FILE* file, std::uint64_t offset) {
  return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

}  // namespace platform
