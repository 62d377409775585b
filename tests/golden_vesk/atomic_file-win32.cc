#include "atomic_file.h"

#include <random>
#include <string>
#include <system_error>

#include "file_io.h"

namespace golden_vesk {
namespace {

namespace fs = std::filesystem;

std::wstring random_suffix() {
  static constexpr wchar_t kChars[] =
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars / sizeof kChars[0] - 2);
  std::wstring suffix(6, L' ');
  for (wchar_t& c : suffix) c = kChars[pick(device)];
  return suffix;
}

}  // namespace

// The new content goes to a file beside the target through the ordinary
// file writer; std::filesystem::rename then replaces the target in one step.
platform::Result<void> replace_file(const fs::path& path, std::string_view content) {
  const fs::path temp =
      path.parent_path() / (L"." + path.filename().wstring() + L".bless-" + random_suffix());
  std::error_code ignored;
  if (auto written = write_file(temp, content); !written) {
    fs::remove(temp, ignored);
    return written;
  }
  std::error_code code;
  fs::rename(temp, path, code);
  if (code) {
    fs::remove(temp, ignored);
    return error_from(code);
  }
  return {};
}

}  // namespace golden_vesk
