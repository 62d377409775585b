/*
 * Keeps bytes in a scratch file: they are appended in order, flushed by finish, then read back in
 * pieces. Both ways of reading go through read_part, which cuts the range to size_ and moves the
 * one shared stream position under the mutex. Appending writes at that same position without
 * seeking, so it has to be over before reading begins.
 */
#include <algorithm>
#include <cerrno>
#include <vector>

#include "golden_runner/platform/scratch_file.h"
#include "scratch_seek.h"

namespace platform {

Result<std::unique_ptr<ScratchBytes>> ScratchBytes::open() {
  auto file = open_scratch_file();
  if (!file) return file.error();
  return std::unique_ptr<ScratchBytes>(new ScratchBytes(std::move(file).value()));
}

Result<void> ScratchBytes::append(std::string_view bytes) {
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) {
    return c_stream_error();
  }
  // Counted only after a full write, so size_ never includes bytes from a failed append.
  size_ += bytes.size();
  return {};
}

Result<void> ScratchBytes::finish() {
  errno = 0;
  if (std::fflush(file_.get()) != 0) return c_stream_error();
  return {};
}

Result<std::string> ScratchBytes::read(std::uint64_t offset, std::size_t count) const {
  std::string bytes;
  auto done = read_part([&bytes](std::string_view piece) { bytes.append(piece); }, offset, count);
  if (!done) return done.error();
  return bytes;
}

Result<void> ScratchBytes::read_all(const Sink& sink) const { return read_part(sink, 0, size_); }

Result<void> ScratchBytes::read_part(const Sink& sink, std::uint64_t offset,
                                     std::uint64_t most) const {
  if (offset >= size_) return {};
  // With 100 bytes stored, offset 90 and most 20 give 10. The check above keeps the subtraction
  // from wrapping.
  std::uint64_t left = std::min(size_ - offset, most);
  std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(left, kPieceSize)));
  // Held while sink runs too, so sink must not read from this object.
  const std::lock_guard lock(mutex_);
  errno = 0;
  if (!seek_c_file(file_.get(), offset)) return c_stream_error();
  while (left > 0) {
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
    const std::size_t got = std::fread(buffer.data(), 1, wanted, file_.get());
    if (got > 0) sink(std::string_view(buffer.data(), got));
    left -= got;
    if (got < wanted) {
      const Error error =
          std::ferror(file_.get()) ? c_stream_error() : Error::of_kind(ErrorKind::UnexpectedEof);
      std::clearerr(file_.get());
      return error;
    }
  }
  return {};
}

}  // namespace platform
