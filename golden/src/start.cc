#include "golden_runner/golden/start.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace golden {
namespace {

constexpr int kFailureStatus = 101;

}  // namespace

void refuse_start(std::string_view error) {
  // One write: the line stays whole beside a parallel runner's output.
  const std::string line = "error: " + std::string(error) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  std::exit(kFailureStatus);
}

}  // namespace golden
