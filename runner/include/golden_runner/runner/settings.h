#pragma once

// The runner's environment settings: their names, and the one value into
// which they are all read when the runner starts.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace runner::settings {

// A new name goes into kAll below as well: Settings reads only those.
inline constexpr const char* kNoCapture = "TEST_RUNNER_NOCAPTURE";
inline constexpr const char* kThreads = "TEST_RUNNER_THREADS";
inline constexpr const char* kExperimental = "TEST_RUNNER_EXPERIMENTAL";
inline constexpr const char* kShuffle = "TEST_RUNNER_SHUFFLE";
inline constexpr const char* kShuffleSeed = "TEST_RUNNER_SHUFFLE_SEED";
inline constexpr const char* kTimeUnit = "TEST_RUNNER_TIME_UNIT";
inline constexpr const char* kTimeIntegration = "TEST_RUNNER_TIME_INTEGRATION";
inline constexpr const char* kTimeDoc = "TEST_RUNNER_TIME_DOC";
inline constexpr const char* kBacktrace = "TEST_RUNNER_BACKTRACE";
// Any value but "0": a listing ends with one detail line per listed test.
inline constexpr const char* kListDetails = "TEST_RUNNER_LIST_DETAILS";
// until-fail:N or until-pass:N: rounds until one fails, or attempts until a
// failing test passes.
inline constexpr const char* kRepeat = "TEST_RUNNER_REPEAT";
// "fail": a test that passed only on a retry fails the run ("pass", the
// default: it passes).
inline constexpr const char* kFlaky = "TEST_RUNNER_FLAKY";
// Any value but "0" (empty counts as unset): a run that selects no test
// fails.
inline constexpr const char* kFailIfEmpty = "TEST_RUNNER_FAIL_IF_EMPTY";

// Conventions shared with other tools.
// Non-empty: no colour in the auto colour mode.
inline constexpr const char* kNoColor = "NO_COLOR";
// The sharding and result-file protocol that CI systems set for test
// programs (the one GoogleTest and Bazel use).
inline constexpr const char* kTotalShards = "TEST_TOTAL_SHARDS";
inline constexpr const char* kShardIndex = "TEST_SHARD_INDEX";
inline constexpr const char* kShardStatusFile = "TEST_SHARD_STATUS_FILE";
inline constexpr const char* kXmlOutputFile = "XML_OUTPUT_FILE";
inline constexpr const char* kPrematureExitFile = "TEST_PREMATURE_EXIT_FILE";
inline constexpr const char* kTestOnly = "TESTBRIDGE_TEST_ONLY";

// Every name above: what Settings::read reads.
inline constexpr const char* kAll[] = {
    kNoCapture,  kThreads,         kExperimental,  kShuffle,           kShuffleSeed,
    kTimeUnit,   kTimeIntegration, kTimeDoc,       kBacktrace,         kListDetails,
    kRepeat,     kFlaky,           kFailIfEmpty,   kNoColor,           kTotalShards,
    kShardIndex, kShardStatusFile, kXmlOutputFile, kPrematureExitFile, kTestOnly};

// The settings whose value must be text: one that is not stops the run at
// start, since taking it for unset would silently drop a filter, a result
// file or a switch. The run settings before kListDetails keep their
// documented rule instead: a value that is not text counts as unset.
inline constexpr const char* kMustBeText[] = {
    kListDetails, kRepeat,          kFlaky,         kFailIfEmpty,       kNoColor, kTotalShards,
    kShardIndex,  kShardStatusFile, kXmlOutputFile, kPrematureExitFile, kTestOnly};

}  // namespace runner::settings

namespace runner {

// Reads one environment variable; nothing when it is unset or not valid text.
using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;
// The process environment.
EnvLookup process_environment();

// Every setting the runner reads, read once, in one place: options, the test
// protocol, the run and the failure hook all receive this value.
class Settings {
 public:
  using Values = std::map<std::string, std::string, std::less<>>;

  // No setting set.
  Settings() = default;
  // Exactly these (for tests).
  explicit Settings(Values values) : values_(std::move(values)) {}
  // Every name of settings::kAll, through `lookup`.
  static Settings read(const EnvLookup& lookup);

  std::optional<std::string> value(std::string_view name) const;
  // Set to anything but "0": the runner's switches.
  bool is_on(std::string_view name) const;
  // Set and not empty (CI systems leave an unused setting empty at times).
  std::optional<std::string> non_empty(std::string_view name) const;

 private:
  Values values_;
};

// The process's settings, read from its environment on first use.
const Settings& process_settings();

}  // namespace runner
