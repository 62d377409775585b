#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "golden_runner/platform/result.h"

namespace platform {

// The system's temporary directory, made absolute: TMPDIR, else /tmp, on
// POSIX systems; on Windows the first of TMP, TEMP and USERPROFILE that is
// set, else the Windows directory, at any length. A lookup that fails is an
// error naming what failed, never a fall-back to the working directory.
Result<std::filesystem::path> system_temp_dir();

// An owned temporary directory named ".tmp" plus six random letters and
// digits, created with mode 0700. Move-only; the destructor removes it and
// everything in it, at any depth, never following a symbolic link out of
// it. Whatever cannot be removed stays; the error is ignored unless a
// report was asked for (on_incomplete_removal).
class TempDir {
 public:
  // In system_temp_dir().
  static Result<TempDir> create();
  // In `base` (made absolute against the working directory if relative).
  static Result<TempDir> create_in(const std::filesystem::path& base);

  TempDir(TempDir&& other) noexcept;
  TempDir& operator=(TempDir&& other) noexcept;
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::filesystem::path& path() const { return path_; }

  // Called on the removing thread, with the first error (which names the
  // path it concerns), when the removal leaves something behind.
  void on_incomplete_removal(std::function<void(const Error&)> report) {
    report_ = std::move(report);
  }

 private:
  explicit TempDir(std::filesystem::path path) : path_(std::move(path)) {}
  void remove() noexcept;

  std::filesystem::path path_;
  std::function<void(const Error&)> report_;
};

}  // namespace platform
