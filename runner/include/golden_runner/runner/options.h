#pragma once

// The run's settings, from the command line and the environment.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "golden_runner/runner/settings.h"
#include "golden_runner/runner/test.h"

namespace runner {

enum class IgnoredSelection { exclude, include, only };
enum class ColorConfig { auto_, always, never };
enum class OutputFormat { pretty, terse, json, junit };

struct TimeThreshold {
  std::chrono::milliseconds warn;
  std::chrono::milliseconds critical;
};

struct TimingOptions {
  bool enforce_limits = false;
  TimeThreshold unit_limits{std::chrono::milliseconds(50), std::chrono::milliseconds(100)};
  TimeThreshold integration_limits{std::chrono::milliseconds(500), std::chrono::milliseconds(1000)};
  TimeThreshold documentation_limits{std::chrono::milliseconds(500),
                                     std::chrono::milliseconds(1000)};

  // The thresholds for a kind; unknown always uses 60 s and 120 s.
  TimeThreshold limits_for(TestKind kind) const;
};

// This process's part of a run split across processes: the tests whose
// position in the selected list, modulo `total`, is `index`.
struct Shard {
  std::size_t index = 0;
  std::size_t total = 1;
};

// Tests run more than once (TEST_RUNNER_REPEAT, in ctest's words):
// until_fail runs the selection up to `count` rounds, stopping after the
// first round with a failure; until_pass gives each failing test up to
// `count` attempts in all.
struct Repeat {
  enum class Mode { until_fail, until_pass };
  Mode mode = Mode::until_fail;
  std::size_t count = 1;
};

struct RunOptions {
  bool list = false;
  std::vector<std::string> filters;
  bool exact = false;
  std::vector<std::string> skip;
  bool force_run_in_process = false;
  bool exclude_expects_failure = false;
  IgnoredSelection ignored = IgnoredSelection::exclude;
  bool run_tests = true;
  bool run_benchmarks = false;
  std::optional<std::string> log_file;
  bool no_capture = false;
  ColorConfig color = ColorConfig::auto_;
  OutputFormat format = OutputFormat::pretty;
  bool shuffle = false;
  std::optional<std::uint64_t> shuffle_seed;
  // --test-threads, else the thread-count setting; unset: as many as the
  // machine runs at once.
  std::optional<std::size_t> test_threads;
  std::optional<TimingOptions> timing;
  bool show_output = false;
  bool fail_fast = false;
  // From the sharding protocol's environment, not the command line; a run
  // applies it after selection, a listing does not.
  std::optional<Shard> shard;
  // From the environment as well (TEST_RUNNER_REPEAT, TEST_RUNNER_FLAKY,
  // TEST_RUNNER_FAIL_IF_EMPTY); unset, a run is as specified.
  std::optional<Repeat> repeat;
  bool flaky_fails = false;    // a test that passed only on a retry fails the run
  bool fail_if_empty = false;  // a run that selects no test fails
};

// The outcomes of parsing, besides RunOptions.
struct HelpRequested {
  std::string text;  // the whole help text, to print to standard output as it stands
};
struct OptionError {
  std::string message;  // written as "error: {}\n"
};
// An environment setting that stops the executable with a raised failure
// (the failure hook writes the message to standard error; status 101).
struct SettingFailure {
  std::string message;
};

using ParsedOptions = std::variant<RunOptions, HelpRequested, OptionError, SettingFailure>;

// `args[0]` is the program path as invoked and is not read.
ParsedOptions parse_run_options(const std::vector<std::string>& args, const Settings& env);

// Written to standard output, without a line break, before anything else of a
// run or listing whose options carry a `log_file`.
inline constexpr std::string_view kLogfileDeprecationWarning = "warning: `--logfile` is deprecated";

// The help text for the program path as invoked; it ends with a line break.
std::string help_text(std::string_view program);

}  // namespace runner
