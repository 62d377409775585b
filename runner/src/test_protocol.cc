/*
 * Turns the environment settings of the CI protocol into a TestProtocol, or into the first error
 * found in the sharding pair, and then carries the filter and shard over to the run's options. The
 * file settings stay in the protocol for the caller.
 */
#include "test_protocol.h"

#include <fmt/format.h>

#include "golden_runner/runner/number_reader.h"
#include "golden_runner/runner/settings.h"

namespace runner {

std::variant<TestProtocol, OptionError> read_test_protocol(const Settings& env) {
  TestProtocol protocol;
  protocol.shard_status_file = env.non_empty(settings::kShardStatusFile);
  protocol.xml_output_file = env.non_empty(settings::kXmlOutputFile);
  protocol.premature_exit_file = env.non_empty(settings::kPrematureExitFile);
  protocol.test_only = env.non_empty(settings::kTestOnly);

  // Read with value() and not non_empty(), so an empty shard setting counts as set and is rejected
  // as a number.
  const auto total_text = env.value(settings::kTotalShards);
  const auto index_text = env.value(settings::kShardIndex);
  if (!total_text && !index_text) return protocol;
  if (!total_text || !index_text) {
    const char* set = total_text ? settings::kTotalShards : settings::kShardIndex;
    const char* unset = total_text ? settings::kShardIndex : settings::kTotalShards;
    return OptionError{fmt::format("{} is set but {} is not; sharding needs both", set, unset)};
  }
  const auto total = read_unsigned(*total_text);
  if (const auto* error = std::get_if<NumberError>(&total)) {
    return OptionError{fmt::format("{} is `{}`, should be a number ({})", settings::kTotalShards,
                                   *total_text, error->reason)};
  }
  const auto index = read_unsigned(*index_text);
  if (const auto* error = std::get_if<NumberError>(&index)) {
    return OptionError{fmt::format("{} is `{}`, should be a number ({})", settings::kShardIndex,
                                   *index_text, error->reason)};
  }
  // Both variants hold numbers by now, as either error has already returned.
  const std::uint64_t shard_total = std::get<std::uint64_t>(total);
  const std::uint64_t shard_index = std::get<std::uint64_t>(index);
  // Comes before the index check, since no index is below 0 and the message would then blame the
  // index.
  if (shard_total == 0) {
    return OptionError{
        fmt::format("{} is `{}`, should be at least 1", settings::kTotalShards, *total_text)};
  }
  if (shard_index >= shard_total) {
    return OptionError{fmt::format("{} is `{}`, should be below {} ({})", settings::kShardIndex,
                                   *index_text, settings::kTotalShards, shard_total)};
  }
  protocol.shard =
      Shard{static_cast<std::size_t>(shard_index), static_cast<std::size_t>(shard_total)};
  return protocol;
}

void apply_test_protocol(const TestProtocol& protocol, RunOptions& options) {
  // Added to the filters already given, so a test matching any one of them is kept.
  if (protocol.test_only) options.filters.push_back(*protocol.test_only);
  // Replaces the shard held before, also when the protocol has none.
  options.shard = protocol.shard;
}

}  // namespace runner
