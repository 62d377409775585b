// The runner on N tests that each run one trivial child program through the
// platform's child-process runner (pipes and reader threads included).
//
//   bench_runner_spawn N PROGRAM [RUNNER OPTIONS...]

#include <cstdlib>
#include <optional>
#include <string>

#include "bench_registry.h"
#include "golden_runner/platform/process.h"
#include "golden_runner/runner/runner.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::size_t count = std::strtoull(argv[1], nullptr, 10);
  const std::string program = argv[2];
  runner::TestEntry run_child = [program]() -> std::optional<std::string> {
    platform::Result<platform::RunOutput> output = platform::run(platform::Command(program));
    if (!output) return output.error().debug();
    if (output.value().exit_code != 0)
      return "child exited with " + std::to_string(output.value().exit_code);
    return std::nullopt;
  };
  runner::runner_main(bench::runner_arguments(argc, argv, 2), bench::registry_of(count, run_child));
  return 0;
}
