#include "standard_streams.h"

#include <atomic>

#include "golden_runner/platform/file.h"
#include "golden_runner/platform/terminal.h"

namespace runner {
namespace {
constexpr int kStandardErrorDescriptor = 2;

// Standard output is the process's: whether its last byte ended a line.
std::atomic<bool> stdout_line_open{false};
}  // namespace

void write_to_stdout(std::string_view bytes) {
  (void)platform::write_all(platform::standard_output_descriptor, bytes);
  note_written_to_stdout(bytes);
}

void note_written_to_stdout(std::string_view bytes) {
  if (!bytes.empty()) stdout_line_open = bytes.back() != '\n';
}

void end_open_stdout_line() {
  if (stdout_line_open.exchange(false)) write_to_stdout("\n");
}

void write_to_stderr(std::string_view bytes) {
  (void)platform::write_all(kStandardErrorDescriptor, bytes);
}

}  // namespace runner
