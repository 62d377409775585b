#pragma once

// The files of the test protocol: the result file, the shard status file and
// the marker that stays behind when the program ends before its run does.
// None of them ever replaces, empties or removes what is not a regular file
// of its own: a symbolic link is followed (the link stays), a device or a
// FIFO is written through or left alone, anything else is refused at start.

#include <filesystem>
#include <optional>

#include "golden_runner/platform/file.h"
#include "golden_runner/platform/result.h"
#include "reporters/junit_document.h"

namespace runner {

// The result file. A regular file (or none yet) is replaced atomically at
// every write: readers, and a kill, see a complete document, never a
// half-written one. A character device or a FIFO (/dev/null, /dev/stdout, a
// pipe to a reader) is opened at start and takes the last document only. The
// first error is kept; later writes are skipped.
class ResultFile final : public DocumentWriter {
 public:
  // Errors: the path names a directory, a block device, a socket, ... (or
  // cannot be examined or, for a device or a FIFO, opened).
  static platform::Result<ResultFile> open(const std::filesystem::path& path);

  void replace(const Content& content) override;
  bool keeps_each_document() const override { return !stream_; }
  void fail(platform::Error error) override;
  const std::optional<platform::Error>& error() const { return error_; }

 private:
  ResultFile(std::filesystem::path path, platform::CFile stream)
      : path_(std::move(path)), stream_(std::move(stream)) {}

  std::filesystem::path path_;  // with links followed
  platform::CFile stream_;      // a device's or a FIFO's, written through
  std::optional<platform::Error> error_;
};

// Touches the shard status file: creates a missing file (where a link
// leads, the link kept), leaves an existing file, device or FIFO as it is,
// and refuses anything else.
platform::Result<void> touch_shard_status_file(const std::filesystem::path& path);

// Exists from create() until the marker is destroyed; an exit that skips
// the destructor (a crash, a kill, an exit from inside a test) leaves it.
// Only a regular file is the marker: an existing one is taken over, and
// anything else at the path (a link, a device, a directory) is refused.
class PrematureExitMarker {
 public:
  static platform::Result<PrematureExitMarker> create(std::filesystem::path path);

  PrematureExitMarker(PrematureExitMarker&& other) noexcept;
  PrematureExitMarker& operator=(PrematureExitMarker&& other) noexcept;
  PrematureExitMarker(const PrematureExitMarker&) = delete;
  PrematureExitMarker& operator=(const PrematureExitMarker&) = delete;
  ~PrematureExitMarker();

 private:
  explicit PrematureExitMarker(std::filesystem::path path) : path_(std::move(path)) {}
  void remove() noexcept;

  std::filesystem::path path_;  // empty once moved from
};

}  // namespace runner
