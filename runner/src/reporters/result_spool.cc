#include "reporters/result_spool.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "golden_runner/platform/scratch_file.h"

namespace runner {

void ResultSpool::append(std::string_view bytes) { keep(bytes, false); }

void ResultSpool::append_cuttable(std::string_view bytes) { keep(bytes, true); }

void ResultSpool::keep(std::string_view bytes, bool cuttable) {
  if (error_) return;
  if (file_failure_) {
    if (cuttable) {
      left_out_ += bytes.size();
      return;
    }
    if (left_out_ > 0) {
      // No line break and no "]]>": the note stands inside the section whose
      // bytes it replaces.
      const std::string note = " [... " + std::to_string(left_out_) +
                               " bytes left out here: the scratch file of the results could not "
                               "take them (" +
                               file_failure_->text() + ") ...] ";
      after_failure_ += note;
      size_ += note.size();
      left_out_ = 0;
    }
    after_failure_ += bytes;
    size_ += bytes.size();
    return;
  }
  if (!file_ && memory_.size() + bytes.size() > kMemoryLimit) spill();
  if (!file_) {
    memory_ += bytes;
    size_ += bytes.size();
    return;
  }
  if (!write_to_file(bytes)) return keep(bytes, cuttable);
  size_ += bytes.size();
}

// Each piece reaches the file before the next: after a failure the file
// holds exactly file_size_ bytes that count, and nothing more is written.
bool ResultSpool::write_to_file(std::string_view bytes) {
  errno = 0;
  // A stream that was read must be positioned before it is written again.
  if (std::fseek(file_.get(), 0, SEEK_END) != 0 ||
      std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size() ||
      std::fflush(file_.get()) != 0) {
    file_failure_ = platform::c_stream_error();
    std::clearerr(file_.get());
    return false;
  }
  file_size_ += bytes.size();
  return true;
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
  if (std::fseek(file_.get(), 0, SEEK_SET) != 0) {
    fail(platform::c_stream_error());
    return;
  }
  std::vector<char> buffer(kTextPieceSize);
  for (std::uint64_t remaining = file_size_; remaining > 0;) {
    const std::size_t wanted =
        static_cast<std::size_t>(std::min<std::uint64_t>(remaining, buffer.size()));
    const std::size_t got = std::fread(buffer.data(), 1, wanted, file_.get());
    if (got > 0) sink(std::string_view(buffer.data(), got));
    remaining -= got;
    if (got < wanted) {
      fail(std::ferror(file_.get()) ? platform::c_stream_error()
                                    : platform::Error::of_kind(platform::ErrorKind::UnexpectedEof));
      return;
    }
  }
  for (std::size_t at = 0; at < after_failure_.size(); at += kTextPieceSize) {
    sink(std::string_view(after_failure_).substr(at, kTextPieceSize));
  }
}

void ResultSpool::spill() {
  auto opened = platform::open_scratch_file();
  // Without a scratch file the results stay in memory: a larger process,
  // but nothing lost.
  if (!opened) return;
  file_ = std::move(opened).value();
  // What memory held is structure and output alike: kept whole in memory
  // if the file cannot take it.
  if (!write_to_file(memory_)) {
    after_failure_ = std::move(memory_);
    memory_.clear();
    return;
  }
  std::string().swap(memory_);
}

void ResultSpool::fail(const platform::Error& error) {
  if (error_) return;
  error_ = platform::Error::with_message(
      error.kind(),
      "the scratch file of the results (in the temporary directory) could not be "
      "read back: " +
          error.text());
}

}  // namespace runner
