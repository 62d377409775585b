#pragma once

// The rendered results of a run, kept until a document is written from them:
// in memory while they are small, in an unnamed scratch file beyond that, so
// that a run's memory never grows with the output of the tests already
// reported.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "golden_runner/platform/file.h"
#include "golden_runner/platform/result.h"
#include "writers/text_sink.h"

namespace runner {

class ResultSpool {
 public:
  // How much is kept in memory before the rest goes to a scratch file.
  static constexpr std::size_t kMemoryLimit = std::size_t{4} << 20;

  // Bytes that are always kept: the structure of the document.
  void append(std::string_view bytes);
  // Bytes that may be left out (a test's output): once the scratch file
  // fails (a full disk), the spool keeps what the file holds, keeps the
  // structure in memory from then on and leaves these out, with a note of
  // how many bytes it left out in their place (at the next append).
  void append_cuttable(std::string_view bytes);
  // Hands everything kept so far to `sink`, in order, in pieces.
  void read_back(const TextSink& sink);

  // The bytes read_back gives.
  std::uint64_t size() const { return size_; }
  // The first error that lost what was kept (the scratch file could not be
  // read back), naming the scratch file; what was appended after it is
  // lost. A file that could not be written is no such error.
  const std::optional<platform::Error>& error() const { return error_; }

 private:
  void keep(std::string_view bytes, bool cuttable);
  bool write_to_file(std::string_view bytes);
  void spill();
  void fail(const platform::Error& error);

  std::string memory_;
  platform::CFile file_;         // once the results outgrew memory
  std::uint64_t file_size_ = 0;  // the bytes the file holds for certain
  // Once the file failed: why, the structure kept since, and the bytes
  // left out since the last note.
  std::optional<platform::Error> file_failure_;
  std::string after_failure_;
  std::uint64_t left_out_ = 0;
  std::uint64_t size_ = 0;
  std::optional<platform::Error> error_;
};

}  // namespace runner
