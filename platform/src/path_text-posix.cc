/*
 * Takes path text byte for byte in both directions, and makes a relative path absolute by joining
 * it to the working directory.
 */
#include "golden_runner/platform/path_text.h"

#include <system_error>

namespace platform {

std::string path_text(const std::filesystem::path& path) { return path.native(); }

std::filesystem::path path_from_text(std::string_view text) {
  return std::filesystem::path(std::string(text));
}

bool is_verbatim_path(const std::filesystem::path&) { return false; }

bool is_absolute_path(const std::filesystem::path& path) { return path.is_absolute(); }

std::filesystem::path absolute_path(const std::filesystem::path& path) {
  if (path.is_absolute()) return path;
  std::error_code unknown;
  const std::filesystem::path cwd = std::filesystem::current_path(unknown);
  // When the working directory cannot be read, the path comes back still relative.
  return cwd.empty() ? path : cwd / path;
}

}  // namespace platform
