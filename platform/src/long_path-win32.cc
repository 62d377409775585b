#include "long_path-win32.h"

namespace platform::long_path {
namespace {

// CreateDirectoryW's limit: MAX_PATH less the room for an 8.3 file name.
// Below it every file function takes the path as it is.
constexpr std::size_t kClassicLimit = 248;

constexpr std::wstring_view kPrefix = L"\\\\?\\";
constexpr std::wstring_view kUncPrefix = L"\\\\?\\UNC\\";

bool starts_with(std::wstring_view text, std::wstring_view start) {
  return text.substr(0, start.size()) == start;
}

}  // namespace

std::wstring for_system(const std::filesystem::path& path) {
  const std::wstring& native = path.native();
  if (native.size() < kClassicLimit || !path.is_absolute() || starts_with(native, kPrefix)) {
    return native;
  }
  // The prefix turns off the system's own clean-up of the path: separators
  // and "." or ".." parts are resolved here instead.
  std::wstring normal = path.lexically_normal().make_preferred().native();
  if (starts_with(normal, L"\\\\")) return std::wstring(kUncPrefix) + normal.substr(2);
  return std::wstring(kPrefix) + normal;
}

std::wstring for_display(std::wstring_view path) {
  if (starts_with(path, kUncPrefix)) return L"\\\\" + std::wstring(path.substr(kUncPrefix.size()));
  if (starts_with(path, kPrefix)) return std::wstring(path.substr(kPrefix.size()));
  return std::wstring(path);
}

}  // namespace platform::long_path
