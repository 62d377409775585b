/*
 * Opens a temporary file that Windows deletes on close, passing ownership from handle to
 * descriptor to C stream, and moves such a stream to a 64-bit offset.
 */
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <string>

#include "golden_runner/platform/scratch_file.h"
#include "golden_runner/platform/temp_dir.h"
#include "handle-win32.h"
#include "scratch_seek.h"

namespace platform {

Result<CFile> open_scratch_file() {
  const Result<std::filesystem::path> found = system_temp_dir();
  if (!found) return found.error();
  const std::wstring directory = found.value().wstring();
  wchar_t name[MAX_PATH + 1];
  // Makes the file under a unique name; it is opened again below to be
  // deleted when its last handle closes, the process's end included.
  if (GetTempFileNameW(directory.c_str(), L"gvs", 0, name) == 0) return Error::last_os_error();
  Handle file(CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                          TRUNCATE_EXISTING, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                          nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    // The error is taken before DeleteFileW, which may overwrite the thread's last error. The file
    // already exists here, and without a handle nothing else would delete it.
    const Error error = Error::last_os_error();
    DeleteFileW(name);
    return error;
  }
  const int descriptor =
      _open_osfhandle(reinterpret_cast<intptr_t>(file.get()), _O_RDWR | _O_BINARY);
  if (descriptor < 0) return Error::of_kind(ErrorKind::Other);
  // The descriptor now owns the handle, so closing both would close it twice. For the same reason
  // the failure path below calls only _close.
  file.release();
  CFile stream(_fdopen(descriptor, "w+b"));
  if (!stream) {
    _close(descriptor);
    return Error::of_kind(ErrorKind::Other);
  }
  return Result<CFile>(std::move(stream));
}

}  // namespace platform

namespace platform {

bool seek_c_file(std::FILE* file, std::uint64_t offset) {
  return ::_fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
}

}  // namespace platform
