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

  void append(std::string_view bytes);
  // Hands everything appended so far to `sink`, in order, in pieces.
  void read_back(const TextSink& sink);

  std::uint64_t size() const { return size_; }
  // The first error of the scratch file; what was appended after it is lost.
  const std::optional<platform::Error>& error() const { return error_; }

 private:
  void spill();
  void fail(platform::Error error);

  std::string memory_;
  platform::CFile file_;  // once the results outgrew memory
  std::uint64_t size_ = 0;
  std::optional<platform::Error> error_;
};

}  // namespace runner
