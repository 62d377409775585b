#pragma once

// Scratch space on disk for data too large to keep in memory.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "golden_runner/platform/file.h"
#include "golden_runner/platform/result.h"

namespace platform {

// A new file in the system's temporary directory, opened for reading and
// writing ("w+b"), that has no name left: nothing remains of it once it is
// closed or the process ends, however it ends. Children never inherit it.
Result<CFile> open_scratch_file();

// Bytes kept in a scratch file: appended by one writer, then read back,
// whole or in parts, from any thread (each read takes the file's one
// position for its duration).
class ScratchBytes {
 public:
  // Where bytes read back go, piece after piece.
  using Sink = std::function<void(std::string_view)>;
  // How many bytes read_all hands over at a time.
  static constexpr std::size_t kPieceSize = std::size_t{64} << 10;

  static Result<std::unique_ptr<ScratchBytes>> open();
  ScratchBytes(const ScratchBytes&) = delete;
  ScratchBytes& operator=(const ScratchBytes&) = delete;

  // Adds bytes at the end. After an error the file holds an unknown part
  // of them: the caller gives the whole up.
  Result<void> append(std::string_view bytes);
  // Makes every appended byte readable; call once the last is appended.
  Result<void> finish();

  std::uint64_t size() const { return size_; }

  // Up to `count` bytes from `offset`, fewer only where the bytes end; the
  // error when they cannot be read back.
  Result<std::string> read(std::uint64_t offset, std::size_t count) const;
  // Every byte, to `sink` in pieces of at most kPieceSize; the error where
  // reading back stopped (what `sink` was given before it stays given).
  Result<void> read_all(const Sink& sink) const;

 private:
  explicit ScratchBytes(CFile file) : file_(std::move(file)) {}
  // At most `most` bytes from `offset` on, as read_all gives them.
  Result<void> read_part(const Sink& sink, std::uint64_t offset, std::uint64_t most) const;

  CFile file_;
  std::uint64_t size_ = 0;
  mutable std::mutex mutex_;
};

}  // namespace platform
