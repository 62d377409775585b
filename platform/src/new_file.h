#pragma once

// The system's part of replacing a file (atomic_file.cc holds the rest):
// writing a new file durably and making a rename durable.

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "golden_runner/platform/file.h"
#include "golden_runner/platform/result.h"

namespace platform::new_file {

// Creates `path`, which must not exist yet (AlreadyExists when anything is
// there, a link included), with the permission bits `mode` where the system
// has them, writes the pieces of `content`, flushes it to the storage
// device and closes it. A file it made is removed again when a later step
// fails.
Result<void> write(const std::filesystem::path& path, const ContentPieces& content,
                   std::optional<std::filesystem::perms> mode);

// Makes a rename into `directory` survive a crash of the machine, where the
// system needs a step for that; best effort.
void sync_directory(const std::filesystem::path& directory);

// Removes the file at `path` when it ends, unless kept.
class RemovedUnlessKept {
 public:
  explicit RemovedUnlessKept(const std::filesystem::path& path) : path_(path) {}
  RemovedUnlessKept(const RemovedUnlessKept&) = delete;
  RemovedUnlessKept& operator=(const RemovedUnlessKept&) = delete;
  ~RemovedUnlessKept() {
    std::error_code ignored;
    if (!kept_) std::filesystem::remove(path_, ignored);
  }
  void keep() { kept_ = true; }

 private:
  const std::filesystem::path& path_;
  bool kept_ = false;
};

}  // namespace platform::new_file
