#pragma once

// The environment through which CI systems drive test programs (the
// protocol that GoogleTest and Bazel share): sharding, a result file, a
// marker of premature exits and a filter. Unset, each changes nothing.

#include <optional>
#include <string>
#include <variant>

#include "golden_runner/runner/options.h"

namespace runner {

struct TestProtocol {
  std::optional<Shard> shard;
  // Touched to tell the caller that this program knows about sharding.
  std::optional<std::string> shard_status_file;
  // A JUnit document of the run, kept whole and valid after every result.
  std::optional<std::string> xml_output_file;
  // Present while the program runs; left behind when it ends abnormally.
  std::optional<std::string> premature_exit_file;
  // A filter, as if given on the command line.
  std::optional<std::string> test_only;
};

// The settings, or the message of an invalid combination (written as
// "error: {}\n", status 101): a shard index or total that is not a decimal
// number, a total of 0, an index not below the total, or only one of the two.
std::variant<TestProtocol, OptionError> read_test_protocol(const Settings& env);

// Applies the settings that shape the run's options: the filter and the shard.
void apply_test_protocol(const TestProtocol& protocol, RunOptions& options);

}  // namespace runner
