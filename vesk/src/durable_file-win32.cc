#include "durable_file.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <utility>

namespace vesk {
namespace {

std::error_code last_error() { return {static_cast<int>(GetLastError()), std::system_category()}; }

HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

}  // namespace

DurableFile DurableFile::create_new(const std::filesystem::path& path, std::error_code& error) {
  // CREATE_NEW fails when anything is there; a link is never followed into
  // a file that exists.
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    error = (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS)
                ? std::make_error_code(std::errc::file_exists)
                : std::error_code(static_cast<int>(code), std::system_category());
    return DurableFile(-1);
  }
  // The C runtime's descriptor owns the handle from here on.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    error = std::make_error_code(std::errc::too_many_files_open);
    return DurableFile(-1);
  }
  error.clear();
  return DurableFile(fd);
}

std::error_code DurableFile::write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    DWORD written = 0;
    if (!WriteFile(handle_of(fd_), bytes.data(), piece, &written, nullptr)) return last_error();
    bytes.remove_prefix(written);
  }
  return {};
}

std::error_code DurableFile::sync() {
  return FlushFileBuffers(handle_of(fd_)) ? std::error_code() : last_error();
}

std::error_code DurableFile::close() {
  if (fd_ < 0) return {};
  return ::_close(std::exchange(fd_, -1)) == 0 ? std::error_code() : last_error();
}

// Windows makes a directory's entries durable with the rename itself
// (MOVEFILE_WRITE_THROUGH); there is nothing to flush afterwards.
std::error_code sync_directory(const std::filesystem::path&) { return {}; }

std::error_code durable_rename(const std::filesystem::path& from, const std::filesystem::path& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return {};
  }
  return last_error();
}

long process_id() { return static_cast<long>(GetCurrentProcessId()); }

}  // namespace vesk
