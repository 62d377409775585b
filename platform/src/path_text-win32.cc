#include "golden_runner/platform/path_text.h"

#include <system_error>

#include "wide_text-win32.h"

namespace platform {
namespace {

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

// \\server\share\... with either separator, decided on the text as given.
bool names_a_share(std::wstring_view native) {
  return native.size() > 2 && is_separator(native[0]) && is_separator(native[1]) &&
         !is_separator(native[2]);
}

}  // namespace

std::string path_text(const std::filesystem::path& path) {
  return wide_text::narrow(path.native());
}

std::filesystem::path path_from_text(std::string_view text) {
  return std::filesystem::path(wide_text::widen(text));
}

bool is_verbatim_path(const std::filesystem::path& path) {
  const std::wstring_view native = path.native();
  return native.starts_with(L"\\\\?\\") || native.starts_with(L"\\\\.\\");
}

bool is_absolute_path(const std::filesystem::path& path) {
  return is_verbatim_path(path) || names_a_share(path.native()) || path.is_absolute();
}

std::filesystem::path absolute_path(const std::filesystem::path& path) {
  if (is_absolute_path(path)) return path;
  // The C++ library's own absolute() puts the drive before a path that
  // starts with a separator.
  std::error_code unknown;
  std::filesystem::path full = std::filesystem::absolute(path, unknown);
  return unknown ? path : full;
}

}  // namespace platform
