// The runner on N tests that do nothing.
//
//   bench_runner_trivial N [RUNNER OPTIONS...]

#include <cstdlib>
#include <optional>
#include <string>

#include "bench_registry.h"
#include "golden_runner/runner/runner.h"

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::size_t count = std::strtoull(argv[1], nullptr, 10);
  runner::TestEntry nothing = []() -> std::optional<std::string> { return std::nullopt; };
  runner::runner_main(bench::runner_arguments(argc, argv, 1), bench::registry_of(count, nothing));
  return 0;
}
