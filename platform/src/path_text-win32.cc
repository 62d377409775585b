#include "golden_runner/platform/path_text.h"

#include "wide_text-win32.h"

namespace platform {

std::string path_text(const std::filesystem::path& path) {
  return wide_text::narrow(path.native());
}

std::filesystem::path path_from_text(std::string_view text) {
  return std::filesystem::path(wide_text::widen(text));
}

}  // namespace platform
