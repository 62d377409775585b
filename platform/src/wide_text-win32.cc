/*
 * Converts between UTF-8 and UTF-16 with two calls each way: the first, given no buffer, returns
 * the length needed, and the second fills a string of that length. Lengths are passed explicitly,
 * so no closing NUL is counted.
 */
#include "wide_text-win32.h"

#include <windows.h>

namespace platform::wide_text {
namespace {

std::optional<std::string> to_utf8(std::wstring_view text, DWORD flags) {
  // The API fails on a zero length, which would otherwise turn empty text into nullopt.
  if (text.empty()) return std::string();
  const int length = static_cast<int>(text.size());
  const int size =
      WideCharToMultiByte(CP_UTF8, flags, text.data(), length, nullptr, 0, nullptr, nullptr);
  // With WC_ERR_INVALID_CHARS, an unpaired surrogate ends here.
  if (size <= 0) return std::nullopt;
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, flags, text.data(), length, out.data(), size, nullptr, nullptr);
  return out;
}

}  // namespace

std::wstring widen(std::string_view text) {
  if (text.empty()) return std::wstring();
  const int length = static_cast<int>(text.size());
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), length, out.data(), size);
  return out;
}

std::string narrow(std::wstring_view text) { return to_utf8(text, 0).value_or(std::string()); }

std::optional<std::string> narrow_exact(std::wstring_view text) {
  return to_utf8(text, WC_ERR_INVALID_CHARS);
}

}  // namespace platform::wide_text
