#include "long_path-win32.h"

#include <windows.h>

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
  // A share (\\server\share) is absolute too, whatever the C++ library says.
  const bool absolute = path.is_absolute() || starts_with(native, L"\\\\");
  if (native.size() < kClassicLimit || !absolute || starts_with(native, kPrefix)) return native;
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

std::wstring for_starting(const std::wstring& program) {
  if (program.size() < MAX_PATH) return program;
  const std::wstring full = for_system(std::filesystem::path(program));
  const DWORD size = GetShortPathNameW(full.c_str(), nullptr, 0);
  if (size == 0) return program;
  std::wstring short_form(size, L'\0');
  const DWORD length = GetShortPathNameW(full.c_str(), short_form.data(), size);
  if (length == 0 || length >= size) return program;
  short_form.resize(length);
  short_form = for_display(short_form);
  return short_form.size() < MAX_PATH ? short_form : program;
}

}  // namespace platform::long_path
