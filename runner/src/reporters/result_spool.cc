/*
 * Gathers appended bytes in memory_ until a piece would take it past kMemoryLimit, then moves them
 * to a scratch file and writes later pieces there. Whether file_ is set tells append and read_back
 * which of the two to use.
 */
#include "reporters/result_spool.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "golden_runner/platform/scratch_file.h"

namespace runner {

void ResultSpool::append(std::string_view bytes) {
  size_ += bytes.size();
  if (error_) return;
  // Checked before the piece is added, so memory may be filled exactly to the limit. If no file
  // could be opened, file_ is still null and the piece goes to memory below.
  if (!file_ && memory_.size() + bytes.size() > kMemoryLimit) spill();
  if (!file_) {
    memory_ += bytes;
    return;
  }
  errno = 0;
  // A stream that was read must be positioned before it is written again.
  if (std::fseek(file_.get(), 0, SEEK_END) != 0 ||
      std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) {
    fail(platform::c_stream_error());
  }
}

void ResultSpool::read_back(const TextSink& sink) {
  if (!file_) {
    for (std::size_t at = 0; at < memory_.size(); at += kTextPieceSize) {
      sink(std::string_view(memory_).substr(at, kTextPieceSize));
    }
    return;
  }
  if (error_) return;
  errno = 0;
  if (std::fflush(file_.get()) != 0 || std::fseek(file_.get(), 0, SEEK_SET) != 0) {
    fail(platform::c_stream_error());
    return;
  }
  std::vector<char> buffer(kTextPieceSize);
  while (true) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file_.get());
    if (got > 0) sink(std::string_view(buffer.data(), got));
    // A short read means the end or an error; ferror tells them apart after the loop.
    if (got < buffer.size()) break;
  }
  if (std::ferror(file_.get())) fail(platform::c_stream_error());
}

void ResultSpool::spill() {
  auto opened = platform::open_scratch_file();
  // Without a scratch file the results stay in memory: a larger process,
  // but nothing lost.
  if (!opened) return;
  file_ = std::move(opened).value();
  errno = 0;
  if (std::fwrite(memory_.data(), 1, memory_.size(), file_.get()) != memory_.size()) {
    fail(platform::c_stream_error());
  }
  // Swapping with an empty string gives the buffer back, which clear() need not do.
  std::string().swap(memory_);
}

void ResultSpool::fail(platform::Error error) {
  if (!error_) error_ = std::move(error);
}

}  // namespace runner
