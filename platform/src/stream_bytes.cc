/*
 * Gives one reading interface over output that is either held in memory or kept in a scratch file;
 * file_ being set selects the file.
 */
#include "golden_runner/platform/stream_bytes.h"

#include <algorithm>
#include <new>

namespace platform {

Result<std::string> StreamBytes::read(std::uint64_t offset, std::size_t count) const {
  if (file_) return file_->read(offset, count);
  // An offset past the end gives an empty string, as the file does; substr would throw.
  if (offset >= held_.size()) return std::string();
  return std::string(held_.substr(static_cast<std::size_t>(offset), count));
}

Result<void> StreamBytes::read_all(const ScratchBytes::Sink& sink) const {
  if (file_) return file_->read_all(sink);
  if (!held_.empty()) sink(held_);
  return {};
}

Result<bool> StreamBytes::equals(std::string_view bytes) const {
  if (size() != bytes.size()) return false;
  if (!file_) return held_ == bytes;
  bool same = true;
  auto done = file_->read_all([&](std::string_view piece) {
    // bytes always starts at the part not yet compared. After a mismatch the remaining pieces are
    // still read, but same stays false.
    same = same && bytes.substr(0, piece.size()) == piece;
    bytes.remove_prefix(std::min(piece.size(), bytes.size()));
  });
  if (!done) return done.error();
  return same;
}

Result<std::string> StreamBytes::whole() const {
  if (!file_) return std::string(held_);
  std::string bytes;
  try {
    // Reserving the full size first turns a lack of memory into an error result before any reading
    // starts.
    bytes.reserve(static_cast<std::size_t>(file_->size()));
  } catch (const std::bad_alloc&) {
    return Error::of_kind(ErrorKind::OutOfMemory);
  } catch (const std::length_error&) {
    return Error::of_kind(ErrorKind::OutOfMemory);
  }
  auto done = file_->read_all([&bytes](std::string_view piece) { bytes.append(piece); });
  if (!done) return done.error();
  return bytes;
}

}  // namespace platform
