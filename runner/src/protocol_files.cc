/*
 * Opens, writes and removes the files through which a run reports to whatever started it. Each
 * entry point first resolves the path to a kind of target and acts on that kind, so a wrong path
 * is an error before anything is written. ResultFile then either replaces a file at every write or
 * sends the text through a stream kept open, and PrematureExitMarker ties a file to an object's
 * lifetime.
 */
#include "protocol_files.h"

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <utility>

#include "golden_runner/platform/file.h"
#include "golden_runner/platform/write_target.h"

namespace runner {
namespace {

namespace fs = std::filesystem;

}  // namespace

platform::Result<ResultFile> ResultFile::open(const fs::path& path) {
  auto target = platform::resolve_write_target(path);
  if (!target) return target.error();
  switch (target.value().kind) {
    case platform::TargetKind::missing:
    case platform::TargetKind::regular:
      // A null stream selects atomic replacement in replace(); the file itself is not opened yet.
      return ResultFile(target.value().path, nullptr);
    case platform::TargetKind::stream: {
      // Append mode neither creates nor empties anything here.
      auto opened = platform::open_c_file(target.value().path, "ab");
      if (!opened) return opened.error();
      return ResultFile(target.value().path, std::move(opened).value());
    }
    case platform::TargetKind::forbidden:
      break;
  }
  return platform::not_a_regular_file(target.value());
}

void ResultFile::replace(const Content& content) {
  if (error_) return;
  if (stream_) {
    // Clears a value left by an earlier call, since a short write need not set errno.
    errno = 0;
    bool written = true;
    content([&](std::string_view piece) {
      // `content` has no way to be stopped, so after a failed piece the rest are passed over.
      written =
          written && std::fwrite(piece.data(), 1, piece.size(), stream_.get()) == piece.size();
    });
    // Buffered text may fail only when flushed, so the flush is part of the write.
    if (!written || std::fflush(stream_.get()) != 0) fail(platform::c_stream_error());
    return;
  }
  auto replaced = platform::replace_file_atomically(
      path_, [&content](const platform::PieceWriter& write) -> platform::Result<void> {
        std::optional<platform::Error> first;
        content([&](std::string_view piece) {
          if (first) return;
          if (auto written = write(piece); !written) first = written.error();
        });
        // Handing the error back makes the replacement fail instead of keeping a partial document.
        if (first) return *first;
        return {};
      });
  if (!replaced) fail(replaced.error());
}

void ResultFile::fail(platform::Error error) {
  if (!error_) error_ = std::move(error);
}

platform::Result<void> touch_shard_status_file(const fs::path& path) {
  auto target = platform::resolve_write_target(path);
  if (!target) return target.error();
  switch (target.value().kind) {
    case platform::TargetKind::missing:
    case platform::TargetKind::regular:
      return platform::touch_file(path);
    case platform::TargetKind::stream:
      return {};  // there already; opening a FIFO would wait
    case platform::TargetKind::forbidden:
      break;
  }
  return platform::not_a_regular_file(target.value());
}

platform::Result<PrematureExitMarker> PrematureExitMarker::create(fs::path path) {
  // A link is not followed: the marker is removed at the end, and a link's
  // target is not the runner's to remove.
  auto target = platform::resolve_write_target(path, platform::Links::refuse);
  if (!target) return target.error();
  const platform::TargetKind kind = target.value().kind;
  if (kind != platform::TargetKind::missing && kind != platform::TargetKind::regular) {
    return platform::not_a_regular_file(target.value());
  }
  if (auto touched = platform::touch_file(path); !touched) return touched.error();
  return PrematureExitMarker(std::move(path));
}

// A moved-from path has no specified value, so it is emptied explicitly; an empty path tells
// remove() that there is nothing to delete.
PrematureExitMarker::PrematureExitMarker(PrematureExitMarker&& other) noexcept
    : path_(std::exchange(other.path_, {})) {}

PrematureExitMarker& PrematureExitMarker::operator=(PrematureExitMarker&& other) noexcept {
  // Without this check, self-assignment would delete the marker still in use.
  if (this != &other) {
    remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

PrematureExitMarker::~PrematureExitMarker() { remove(); }

void PrematureExitMarker::remove() noexcept {
  if (path_.empty()) return;
  std::error_code ignored;
  // Whatever took the marker's place meanwhile is left alone.
  if (fs::symlink_status(path_, ignored).type() == fs::file_type::regular) {
    fs::remove(path_, ignored);
  }
  path_.clear();
}

}  // namespace runner
