/*
 * Holds the file helpers that need no platform code of their own, built on open_c_file and
 * write_all, and turns errno and std::error_code into Error.
 */
#include "golden_runner/platform/file.h"

#include <cerrno>

#include "golden_runner/platform/terminal.h"

namespace platform {
namespace {
constexpr int kStandardErrorDescriptor = 2;
}  // namespace

Error c_stream_error() {
  // Has to be called before anything else can change errno; a code of 0 gives the kind Other.
  const int code = errno;
  return code != 0 ? Error::from_errno(code) : Error::of_kind(ErrorKind::Other);
}

void write_to_stdout(std::string_view bytes) {
  // The result is dropped on purpose: callers who must know of a failed write use write_all.
  static_cast<void>(write_all(standard_output_descriptor, bytes));
}

void write_to_stderr(std::string_view bytes) {
  static_cast<void>(write_all(kStandardErrorDescriptor, bytes));
}

Result<void> write_file(const std::filesystem::path& path, std::string_view content) {
  auto opened = open_c_file(path, "wb");
  if (!opened) return opened.error();
  CFile file = std::move(opened).value();
  errno = 0;
  if (std::fwrite(content.data(), 1, content.size(), file.get()) != content.size() ||
      std::fflush(file.get()) != 0) {
    return c_stream_error();
  }
  // Released first, so that CFile does not close the stream again. Closing by hand lets an error
  // of fclose reach the caller.
  std::FILE* raw = file.release();
  errno = 0;
  if (std::fclose(raw) != 0) return c_stream_error();
  return {};
}

Error error_from(const std::error_code& code) {
  // Generic codes are errno values, system codes are the platform's own; on Windows the same
  // number means different things in the two.
  if (code.category() == std::generic_category()) return Error::from_errno(code.value());
  if (code.category() == std::system_category()) return Error::from_os_code(code.value());
  return Error::with_message(ErrorKind::Other, code.message());
}

}  // namespace platform
