#include "standard_streams.h"

#include "golden_runner/platform/file.h"
#include "golden_runner/platform/terminal.h"

namespace runner {
namespace {
constexpr int kStandardErrorDescriptor = 2;
}  // namespace

void write_to_stdout(std::string_view bytes) {
  (void)platform::write_all(platform::standard_output_descriptor, bytes);
}

void write_to_stderr(std::string_view bytes) {
  (void)platform::write_all(kStandardErrorDescriptor, bytes);
}

}  // namespace runner
