#pragma once

// A directory whose path is longer than MAX_PATH, for the tests of long
// Windows paths.

#include <filesystem>
#include <string>

namespace test_support {

// Made under `base`: four levels of 80 letters each.
inline std::filesystem::path make_directory_past_max_path(const std::filesystem::path& base) {
  std::filesystem::path deep = base;
  for (const wchar_t letter : {L'a', L'b', L'c', L'd'}) deep /= std::wstring(80, letter);
  std::filesystem::create_directories(deep);
  return deep;
}

}  // namespace test_support
