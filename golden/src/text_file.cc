/*
 * Reads a whole file and passes its bytes on unchanged only when they are valid UTF-8; anything
 * else becomes an InvalidData error.
 */
#include "golden_runner/golden/text_file.h"

#include "golden_runner/platform/file.h"
#include "golden_runner/runner/text.h"

namespace golden {

platform::Result<std::string> read_file_text(const std::filesystem::path& path) {
  // A failed read returns its own error before value() is touched.
  auto bytes = platform::read_file(path);
  if (!bytes) return bytes;
  if (!runner::is_valid_utf8(bytes.value())) {
    return platform::Error::with_message(platform::ErrorKind::InvalidData,
                                         "stream did not contain valid UTF-8");
  }
  return bytes;
}

}  // namespace golden
