#pragma once

// One output stream of a finished run, wherever its bytes are: held in
// memory, or kept in a scratch file when they outgrew what a run may hold.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "golden_runner/platform/result.h"
#include "golden_runner/platform/scratch_file.h"

namespace platform {

// A view: the held bytes must outlive it; the file is shared.
class StreamBytes {
 public:
  StreamBytes(std::string_view held, std::shared_ptr<const ScratchBytes> file)
      : held_(held), file_(std::move(file)) {}

  std::uint64_t size() const { return file_ ? file_->size() : held_.size(); }
  // The bytes when they are held; nothing when they are kept on disk.
  std::optional<std::string_view> held() const {
    if (file_) return std::nullopt;
    return held_;
  }
  // The scratch file that keeps them, if any.
  const std::shared_ptr<const ScratchBytes>& file() const { return file_; }

  // Up to `count` bytes from `offset`, fewer only where the stream ends.
  Result<std::string> read(std::uint64_t offset, std::size_t count) const;
  // Every byte, to `sink` in pieces.
  Result<void> read_all(const ScratchBytes::Sink& sink) const;
  // Whether the stream holds exactly `bytes`, read back piece by piece.
  Result<bool> equals(std::string_view bytes) const;
  // The whole stream in memory (the error when it cannot be read back or
  // held).
  Result<std::string> whole() const;

 private:
  std::string_view held_;
  std::shared_ptr<const ScratchBytes> file_;
};

}  // namespace platform
