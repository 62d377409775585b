#pragma once

// C streams opened by path. On Windows the path's UTF-16 form is opened, so
// that a name with any characters opens that very file whatever the code
// page; on POSIX systems the path's bytes are.

#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/result.h"

namespace platform {

struct CFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using CFile = std::unique_ptr<std::FILE, CFileCloser>;

// Opens `path` with fopen's `mode` ("wb", "rb", ...), or gives the C
// library's error.
Result<CFile> open_c_file(const std::filesystem::path& path, const char* mode);

}  // namespace platform
