#pragma once

// The files of the test protocol: the result file, rewritten whole, and the
// marker that stays behind when the program ends before its run does.

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/result.h"
#include "reporters/junit_document.h"

namespace runner {

// A document file replaced atomically at every write: readers (and a crash)
// see a complete document, never a half-written one. The first error is
// kept; later writes are skipped.
class ResultFile final : public DocumentWriter {
 public:
  explicit ResultFile(std::filesystem::path path) : path_(std::move(path)) {}

  void replace(std::string_view document) override;
  const std::optional<platform::Error>& error() const { return error_; }

 private:
  std::filesystem::path path_;
  std::optional<platform::Error> error_;
};

// Exists from create() until the marker is destroyed; an exit that skips
// the destructor (a crash, a kill, an exit from inside a test) leaves it.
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
