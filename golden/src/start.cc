#include "golden_runner/golden/start.h"

#include <cstdlib>
#include <string>

#include "golden_runner/platform/file.h"

namespace golden {
namespace {

constexpr int kFailureStatus = 101;

}  // namespace

void refuse_start(std::string_view error) {
  // One write: the line stays whole beside a parallel runner's output.
  platform::write_to_stderr("error: " + std::string(error) + "\n");
  std::exit(kFailureStatus);
}

}  // namespace golden
