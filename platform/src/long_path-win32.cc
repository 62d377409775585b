#include "long_path-win32.h"

#include <windows.h>

#include <optional>

#include "golden_runner/platform/path_text.h"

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

// The short (8.3) form of a path past MAX_PATH, when the volume keeps those
// and it is within the limit without its prefix; nothing otherwise. It
// keeps the prefix that it was asked with.
std::optional<std::wstring> short_form(const std::wstring& path) {
  if (path.size() < MAX_PATH) return std::nullopt;
  const std::wstring full = for_system(std::filesystem::path(path));
  const DWORD size = GetShortPathNameW(full.c_str(), nullptr, 0);
  if (size == 0) return std::nullopt;
  std::wstring shorter(size, L'\0');
  const DWORD length = GetShortPathNameW(full.c_str(), shorter.data(), size);
  if (length == 0 || length >= size) return std::nullopt;
  shorter.resize(length);
  if (for_display(shorter).size() >= MAX_PATH) return std::nullopt;
  return shorter;
}

}  // namespace

std::wstring for_system(const std::filesystem::path& path) {
  const std::wstring& native = path.native();
  // Already in the system's own namespace (\\?\ or the device one, \\.\).
  if (is_verbatim_path(path)) return native;
  if (native.size() < kClassicLimit || !is_absolute_path(path)) return native;
  // Absolute to the system, not to the C++ library: \\server\share\...
  const bool share = !path.is_absolute();
  // The prefix turns off the system's own clean-up of the path: separators
  // and "." or ".." parts are resolved here instead.
  const std::wstring normal = path.lexically_normal().make_preferred().native();
  if (share) return std::wstring(kUncPrefix) + normal.substr(normal.find_first_not_of(L'\\'));
  return std::wstring(kPrefix) + normal;
}

std::wstring for_display(std::wstring_view path) {
  if (starts_with(path, kUncPrefix)) return L"\\\\" + std::wstring(path.substr(kUncPrefix.size()));
  if (starts_with(path, kPrefix)) return std::wstring(path.substr(kPrefix.size()));
  return std::wstring(path);
}

ProgramToStart for_starting(const std::wstring& program) {
  const std::optional<std::wstring> shorter = short_form(program);
  if (!shorter) return {program, program};
  return {*shorter, for_display(*shorter)};
}

std::wstring directory_for_starting(const std::wstring& directory) {
  const std::optional<std::wstring> shorter = short_form(directory);
  return shorter ? for_display(*shorter) : directory;
}

}  // namespace platform::long_path
