#pragma once

// A generated registry of N tests sharing one entry, for the runner benches.

#include <cstddef>
#include <string>
#include <vector>

#include "bench_names.h"
#include "golden_runner/runner/test.h"

namespace bench {

inline std::vector<runner::TestRecord> registry_of(std::size_t count,
                                                   const runner::TestEntry& entry) {
  std::vector<runner::TestRecord> registry;
  registry.reserve(count);
  std::uint32_t line = 1;
  for (std::string& name : test_names(count)) {
    runner::TestRecord record;
    record.source_path = "bench";
    record.start_line = record.end_line = line++;
    record.start_col = 1;
    record.end_col = static_cast<std::uint32_t>(1 + name.size());
    record.name = std::move(name);
    record.kind = runner::TestKind::unit;
    record.entry = entry;
    registry.push_back(std::move(record));
  }
  return registry;
}

// The runner's arguments: the program path, then everything after the
// bench's own `skip` leading arguments.
inline std::vector<std::string> runner_arguments(int argc, char** argv, int skip) {
  std::vector<std::string> args{argv[0]};
  for (int i = 1 + skip; i < argc; ++i) args.emplace_back(argv[i]);
  return args;
}

}  // namespace bench
