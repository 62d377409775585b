#include "protocol_files.h"

#include <system_error>
#include <utility>

#include "platform/file.h"

namespace runner {

void ResultFile::replace(std::string_view document) {
  if (error_) return;
  if (auto written = platform::replace_file_atomically(path_, document); !written) {
    error_ = written.error();
  }
}

platform::Result<PrematureExitMarker> PrematureExitMarker::create(std::filesystem::path path) {
  if (auto touched = platform::touch_file(path); !touched) return touched.error();
  return PrematureExitMarker(std::move(path));
}

PrematureExitMarker::PrematureExitMarker(PrematureExitMarker&& other) noexcept
    : path_(std::exchange(other.path_, {})) {}

PrematureExitMarker& PrematureExitMarker::operator=(PrematureExitMarker&& other) noexcept {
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
  std::filesystem::remove(path_, ignored);
  path_.clear();
}

}  // namespace runner
