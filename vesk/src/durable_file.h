#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace vesk {

// A new file open for writing, closed when the handle ends. Move-only.
// It and the functions below are, with directory.h, the tool's only contact
// with the operating system beyond the standard library
// (durable_file-posix.cc, durable_file-win32.cc).
class DurableFile {
 public:
  // Creates `path` with mode 0600; fails with errc::file_exists when
  // anything is already there, so two writers never share a file.
  static DurableFile create_new(const std::filesystem::path& path, std::error_code& error);

  DurableFile(DurableFile&& other) noexcept;
  DurableFile& operator=(DurableFile&& other) noexcept;
  DurableFile(const DurableFile&) = delete;
  DurableFile& operator=(const DurableFile&) = delete;
  ~DurableFile();

  std::error_code write_all(std::string_view bytes);
  // Flushes the contents to the storage device.
  std::error_code sync();
  // Closes now, reporting what close reports.
  std::error_code close();

 private:
  explicit DurableFile(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Flushes a directory's entries (a rename into it) to the storage device.
std::error_code sync_directory(const std::filesystem::path& path);

// Renames `from` to `to`, replacing what is there, in one step; on Windows
// the rename itself reaches the storage device before this returns.
std::error_code durable_rename(const std::filesystem::path& from, const std::filesystem::path& to);

// The id of the running process, for names that must differ between
// processes.
long process_id();

}  // namespace vesk
