/*
 * Opens, reads and writes files on Windows. Reading goes through a C stream from open_c_file,
 * while write_all works on the handle behind a descriptor and takes one of two ways, for a console
 * or for anything else. Failures come back as errors made from errno for streams and from the last
 * system error for handles.
 */
#include "golden_runner/platform/file.h"

#include <windows.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "console-win32.h"
#include "long_path-win32.h"

namespace platform {

Result<CFile> open_c_file(const std::filesystem::path& path, const char* mode) {
  const std::string narrow_mode = mode;  // ASCII letters
  const std::wstring wide_mode(narrow_mode.begin(), narrow_mode.end());
  // Cleared so that c_stream_error cannot report a code left by an earlier call.
  errno = 0;
  CFile file(_wfopen(long_path::for_system(path).c_str(), wide_mode.c_str()));
  if (!file) return c_stream_error();
  return Result<CFile>(std::move(file));
}

namespace {

Result<void> write_handle(HANDLE handle, std::string_view bytes) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    return Error::from_os_code(ERROR_INVALID_HANDLE);
  }
  while (!bytes.empty()) {
    // At most 1 MiB goes out per call, which also keeps the size within a DWORD. 3000000 bytes
    // take pieces of 1048576, 1048576 and 902848 if each is written whole.
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), piece, &written, nullptr)) return Error::last_os_error();
    // A call that succeeds without writing would otherwise repeat forever.
    if (written == 0) {
      return Error::with_message(ErrorKind::WriteZero, "failed to write whole buffer");
    }
    bytes.remove_prefix(written);
  }
  return {};
}

}  // namespace

Result<std::string> read_file(const std::filesystem::path& path) {
  // Binary mode, as text mode would turn \r\n into \n and stop at a Ctrl-Z.
  auto opened = open_c_file(path, "rb");
  if (!opened) return opened.error();
  const CFile file = std::move(opened).value();
  // Only a file on a disk is read: a pipe would block, a device (NUL, CON)
  // may never end.
  const DWORD type = GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file.get()))));
  if (type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR) {
    return Error::with_message(ErrorKind::InvalidInput,
                               type == FILE_TYPE_PIPE
                                   ? "the file is a named pipe, not a regular file"
                                   : "the file is a character device, not a regular file");
  }
  std::string content;
  char buffer[65536];
  for (;;) {
    errno = 0;
    const std::size_t count = std::fread(buffer, 1, sizeof buffer, file.get());
    content.append(buffer, count);
    // A short count means the end or an error, and only ferror tells which. A file of exactly
    // 65536 bytes takes a second read, which gives 0.
    if (count < sizeof buffer) {
      if (std::ferror(file.get())) return c_stream_error();
      break;
    }
  }
  return content;
}

Result<void> write_all(int descriptor, std::string_view bytes) {
  const HANDLE handle = console::handle_of(descriptor);
  // A console gets its own way of writing; files and pipes take the bytes as they are.
  if (console::is_console(handle)) return console::write_console(handle, bytes);
  return write_handle(handle, bytes);
}

}  // namespace platform
