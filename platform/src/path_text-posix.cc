#include "golden_runner/platform/path_text.h"

namespace platform {

std::string path_text(const std::filesystem::path& path) { return path.native(); }

std::filesystem::path path_from_text(std::string_view text) {
  return std::filesystem::path(std::string(text));
}

}  // namespace platform
