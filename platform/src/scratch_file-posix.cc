#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "fd-posix.h"
#include "platform/scratch_file.h"
#include "platform/temp_dir.h"

namespace platform {

Result<CFile> open_scratch_file() {
  std::string name = (system_temp_dir() / ".scratch-XXXXXX").string();
  Fd fd(::mkostemp(name.data(), O_CLOEXEC));
  if (!fd) return Error::last_os_error();
  // Unnamed at once: a kill leaves nothing behind.
  ::unlink(name.c_str());
  CFile file(::fdopen(fd.get(), "w+b"));
  if (!file) return Error::last_os_error();
  fd.release();
  return Result<CFile>(std::move(file));
}

}  // namespace platform
