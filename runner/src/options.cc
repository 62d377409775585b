#include "golden_runner/runner/options.h"

#include <fmt/format.h>

#include <array>
#include <limits>
#include <utility>
#include <variant>

#include "golden_runner/platform/utf8.h"
#include "golden_runner/runner/number_reader.h"
#include "golden_runner/runner/settings.h"
#include "option_table.h"

namespace runner {

TimeThreshold TimingOptions::limits_for(TestKind kind) const {
  switch (kind) {
    case TestKind::unit:
      return unit_limits;
    case TestKind::integration:
      return integration_limits;
    case TestKind::documentation:
      return documentation_limits;
    case TestKind::unknown:
      break;
  }
  return {std::chrono::seconds(60), std::chrono::seconds(120)};
}

namespace {

// What the command line held, before any meaning is given to it.
class ReadArguments {
 public:
  ReadArguments() : values_(option_table().size()) {}

  void add(const OptionSpec& definition, std::string value = {}) {
    values_[index(definition.id)].push_back(std::move(value));
  }
  bool given(OptionId id) const { return !values_[index(id)].empty(); }
  const std::vector<std::string>& values(OptionId id) const { return values_[index(id)]; }
  // The value of a value option given once, if it was given.
  const std::string* value(OptionId id) const {
    return given(id) ? &values_[index(id)].front() : nullptr;
  }

  std::vector<std::string> filters;

 private:
  static std::size_t index(OptionId id) { return static_cast<std::size_t>(id); }
  std::vector<std::vector<std::string>> values_;
};

using ReadResult = std::variant<ReadArguments, OptionError>;

OptionError unrecognized(std::string_view name) {
  return {fmt::format("Unrecognized option: '{}'", name)};
}
OptionError argument_missing(std::string_view name) {
  return {fmt::format("Argument to option '{}' missing", name)};
}

// Bytes of the character that starts `text`, so that a group of short
// options is read letter by letter even beyond ASCII.
std::size_t character_length(std::string_view text) {
  return std::min(platform::utf8::claimed_length(text.front()), text.size());
}

// The cursor of the argument reader: the arguments and the one being read.
struct ArgumentCursor {
  const std::vector<std::string>& args;
  std::size_t at;

  // The argument after the current one, taken as a value; null at the end.
  const std::string* take_next() { return at + 1 < args.size() ? &args[++at] : nullptr; }
};

// "--name", "--name=value" or "--name value".
std::optional<OptionError> read_long_option(ArgumentCursor& cursor, ReadArguments& read) {
  const std::string_view body = std::string_view(cursor.args[cursor.at]).substr(2);
  const std::size_t equals = body.find('=');
  const std::string_view name = body.substr(0, equals);
  const OptionSpec* definition = find_long_option(name);
  if (definition == nullptr) return unrecognized(name);
  if (equals != std::string_view::npos) {
    if (!definition->takes_value())
      return OptionError{fmt::format("Option '{}' does not take an argument", name)};
    read.add(*definition, std::string(body.substr(equals + 1)));
  } else if (!definition->takes_value()) {
    read.add(*definition);
  } else if (const std::string* value = cursor.take_next()) {
    read.add(*definition, *value);
  } else {
    return argument_missing(name);
  }
  return std::nullopt;
}

// "-hq", read letter by letter; a value option takes the rest of the group
// ("-Zunstable-options"), or else the next argument.
std::optional<OptionError> read_short_group(ArgumentCursor& cursor, ReadArguments& read) {
  std::string_view letters = std::string_view(cursor.args[cursor.at]).substr(1);
  while (!letters.empty()) {
    const std::string_view letter = letters.substr(0, character_length(letters));
    letters.remove_prefix(letter.size());
    const OptionSpec* definition = find_short_option(letter);
    if (definition == nullptr) return unrecognized(letter);
    if (!definition->takes_value()) {
      read.add(*definition);
    } else if (!letters.empty()) {
      read.add(*definition, std::string(letters));
      break;
    } else if (const std::string* value = cursor.take_next()) {
      read.add(*definition, *value);
    } else {
      return argument_missing(letter);
    }
  }
  return std::nullopt;
}

std::optional<OptionError> refuse_repeats(const ReadArguments& read) {
  for (const OptionSpec& definition : option_table()) {
    if (!definition.repeatable && read.values(definition.id).size() > 1)
      return OptionError{
          fmt::format("Option '{}' given more than once", definition.display_name())};
  }
  return std::nullopt;
}

ReadResult read_arguments(const std::vector<std::string>& args) {
  ReadArguments read;
  for (ArgumentCursor cursor{args, 1}; cursor.at < args.size(); ++cursor.at) {
    const std::string& arg = args[cursor.at];
    if (arg == "--") {
      // Everything after it is a filter, whatever it looks like.
      read.filters.insert(read.filters.end(),
                          args.begin() + static_cast<std::ptrdiff_t>(cursor.at) + 1, args.end());
      break;
    }
    std::optional<OptionError> error;
    if (arg.size() < 2 || arg[0] != '-') {
      read.filters.push_back(arg);
    } else if (arg[1] == '-') {
      error = read_long_option(cursor, read);
    } else {
      error = read_short_group(cursor, read);
    }
    if (error) return *error;
  }
  if (auto error = refuse_repeats(read)) return *error;
  return read;
}

std::string experimental_refusal(const OptionSpec& definition) {
  return fmt::format(
      "The \"{}\" {} is only accepted on the experimental channel of the runner: pass "
      "-Z unstable-options with {} set",
      definition.long_name, definition.takes_value() ? "option" : "flag", settings::kExperimental);
}

// Reads one "warn,critical" threshold setting into `limits`; a message when
// the setting is malformed.
std::optional<std::string> read_threshold(const Settings& env, const char* name,
                                          TimeThreshold& limits) {
  const auto value = env.value(name);
  if (!value) return std::nullopt;
  const std::size_t comma = value->find(',');
  if (comma == std::string::npos) {
    return fmt::format(
        "Duration variable {} expected to have 2 numbers separated by comma, but got {}", name,
        *value);
  }
  std::array<std::chrono::milliseconds, 2> parts{};
  const std::array<std::string_view, 2> texts{std::string_view(*value).substr(0, comma),
                                              std::string_view(*value).substr(comma + 1)};
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const auto number = read_unsigned(texts[k]);
    if (std::holds_alternative<NumberError>(number)) {
      return fmt::format("Duration value in variable {} is expected to be a number, but got {}",
                         name, texts[k]);
    }
    // A count beyond what a duration holds is still "forever".
    constexpr auto kMostMilliseconds =
        static_cast<std::uint64_t>(std::numeric_limits<std::chrono::milliseconds::rep>::max());
    parts[k] = std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(
        std::min(std::get<0>(number), kMostMilliseconds)));
  }
  if (parts[1] < parts[0])
    return std::string("Test execution warn time should be less or equal to the critical time");
  limits = {parts[0], parts[1]};
  return std::nullopt;
}

// What ends interpretation early: an invalid command line or setting.
using Refusal = std::variant<OptionError, SettingFailure>;
using Step = std::optional<Refusal>;

// What every step of interpretation reads.
struct Given {
  const ReadArguments& read;
  const Settings& env;
  bool experimental;  // -Z unstable-options was accepted
};

// -Z: whether experimental options are allowed, or why -Z is refused.
std::variant<bool, OptionError> read_unstable(const ReadArguments& read, const Settings& env) {
  const std::string* z = read.value(OptionId::unstable);
  if (z == nullptr) return false;
  if (!env.value(settings::kExperimental)) {
    return OptionError{fmt::format(
        "the option `Z` is only accepted when {} is set (a development build of the runner)",
        settings::kExperimental)};
  }
  if (*z != "unstable-options") return OptionError{"Unrecognized option to `Z`"};
  return true;
}

// The first experimental option given without permission, in table order.
Step refuse_experimental(const Given& given, RunOptions&) {
  if (given.experimental) return std::nullopt;
  for (const OptionSpec& definition : option_table()) {
    if (definition.experimental && given.read.given(definition.id))
      return OptionError{experimental_refusal(definition)};
  }
  return std::nullopt;
}

// Every plain flag of the table sets its field.
Step read_flags(const Given& given, RunOptions& options) {
  for (const OptionSpec& definition : option_table()) {
    if (definition.flag != nullptr && given.read.given(definition.id))
      options.*definition.flag = true;
  }
  return std::nullopt;
}

// --report-time and --ensure-time, with the threshold settings.
Step read_timing(const Given& given, RunOptions& options) {
  using enum OptionId;
  if (!given.read.given(report_time) && !given.read.given(ensure_time)) return std::nullopt;
  TimingOptions timing;
  timing.enforce_limits = given.read.given(ensure_time);
  const std::pair<const char*, TimeThreshold*> thresholds[] = {
      {settings::kTimeUnit, &timing.unit_limits},
      {settings::kTimeIntegration, &timing.integration_limits},
      {settings::kTimeDoc, &timing.documentation_limits},
  };
  for (const auto& [name, limits] : thresholds) {
    if (auto failure = read_threshold(given.env, name, *limits)) return SettingFailure{*failure};
  }
  options.timing = timing;
  return std::nullopt;
}

// --shuffle and --shuffle-seed, or their settings in the experimental mode.
Step read_shuffle(const Given& given, RunOptions& options) {
  using enum OptionId;
  options.shuffle =
      given.read.given(shuffle) || (given.experimental && given.env.is_on(settings::kShuffle));
  if (const std::string* seed = given.read.value(shuffle_seed)) {
    const auto number = read_unsigned(*seed);
    if (const auto* error = std::get_if<NumberError>(&number)) {
      return OptionError{
          fmt::format("argument for --shuffle-seed must be a number (error: {})", error->reason)};
    }
    options.shuffle_seed = std::get<0>(number);
  } else if (given.experimental) {
    if (const auto value = given.env.value(settings::kShuffleSeed)) {
      const auto number = read_unsigned(*value);
      if (std::holds_alternative<NumberError>(number)) {
        return SettingFailure{
            fmt::format("{} is `{}`, should be a number.", settings::kShuffleSeed, *value)};
      }
      options.shuffle_seed = std::get<0>(number);
    }
  }
  return std::nullopt;
}

// Which tests: skip texts, benchmarks or tests, ignored ones, filters; and
// the log file.
Step read_selection(const Given& given, RunOptions& options) {
  using enum OptionId;
  const ReadArguments& read = given.read;
  options.skip = read.values(skip);
  options.run_benchmarks = read.given(bench);
  options.run_tests = !read.given(bench) || read.given(test);
  if (const std::string* path = read.value(logfile)) options.log_file = *path;

  if (read.given(include_ignored) && read.given(ignored))
    return OptionError{"the options --include-ignored and --ignored are mutually exclusive"};
  if (read.given(include_ignored)) options.ignored = IgnoredSelection::include;
  if (read.given(ignored)) options.ignored = IgnoredSelection::only;
  options.filters = read.filters;
  return std::nullopt;
}

Step read_capture(const Given& given, RunOptions& options) {
  options.no_capture = given.read.given(OptionId::no_capture) ||
                       given.read.given(OptionId::nocapture) ||
                       given.env.is_on(settings::kNoCapture);
  return std::nullopt;
}

Step read_test_threads(const Given& given, RunOptions& options) {
  const std::string* threads = given.read.value(OptionId::test_threads);
  if (threads == nullptr) return std::nullopt;
  const auto number = read_unsigned(*threads, std::numeric_limits<std::size_t>::max());
  if (const auto* error = std::get_if<NumberError>(&number)) {
    return OptionError{
        fmt::format("argument for --test-threads must be a number > 0 (error: {})", error->reason)};
  }
  if (std::get<0>(number) == 0) return OptionError{"argument for --test-threads must not be 0"};
  options.test_threads = static_cast<std::size_t>(std::get<0>(number));
  return std::nullopt;
}

// Without --test-threads, a run takes its thread count from the setting,
// read here with everything else, so that a bad one is refused before the
// run reports anything. A listing starts no thread and does not read it.
Step read_thread_setting(const Given& given, RunOptions& options) {
  if (options.test_threads || options.list) return std::nullopt;
  const auto value = given.env.value(settings::kThreads);
  if (!value) return std::nullopt;
  const auto count = read_unsigned(*value, std::numeric_limits<std::size_t>::max());
  if (std::holds_alternative<NumberError>(count) || std::get<0>(count) == 0) {
    return SettingFailure{
        fmt::format("{} is `{}`, should be a positive integer.", settings::kThreads, *value)};
  }
  options.test_threads = static_cast<std::size_t>(std::get<0>(count));
  return std::nullopt;
}

Step read_color(const Given& given, RunOptions& options) {
  const std::string* value = given.read.value(OptionId::color);
  if (value == nullptr || *value == "auto") return std::nullopt;
  if (*value == "always") {
    options.color = ColorConfig::always;
  } else if (*value == "never") {
    options.color = ColorConfig::never;
  } else {
    return OptionError{
        fmt::format("argument for --color must be auto, always, or never (was {})", *value)};
  }
  return std::nullopt;
}

Step read_format(const Given& given, RunOptions& options) {
  const std::string* value = given.read.value(OptionId::format);
  if (value == nullptr) {
    if (given.read.given(OptionId::quiet)) options.format = OutputFormat::terse;
  } else if (*value == "pretty") {
    options.format = OutputFormat::pretty;
  } else if (*value == "terse") {
    options.format = OutputFormat::terse;
  } else if (*value == "json" || *value == "junit") {
    if (!given.experimental) {
      return OptionError{
          fmt::format("The \"{}\" format is only accepted with -Z unstable-options ({} set)",
                      *value, settings::kExperimental)};
    }
    options.format = *value == "json" ? OutputFormat::json : OutputFormat::junit;
  } else {
    return OptionError{
        fmt::format("argument for --format must be pretty, terse, json or junit (was {})", *value)};
  }
  return std::nullopt;
}

// The steps in the order in which their problems are reported: the thread
// setting after every problem of the command line.
constexpr Step (*kSteps[])(const Given&, RunOptions&) = {
    refuse_experimental, read_flags,        read_timing, read_shuffle, read_selection,
    read_capture,        read_test_threads, read_color,  read_format,  read_thread_setting,
};

// The meaning of what was read, step by step; the first problem ends it.
ParsedOptions interpret(const ReadArguments& read, std::string_view program, const Settings& env) {
  if (read.given(OptionId::help)) return HelpRequested{help_text(program)};
  const auto unstable = read_unstable(read, env);
  if (const auto* error = std::get_if<OptionError>(&unstable)) return *error;

  const Given given{read, env, std::get<bool>(unstable)};
  RunOptions options;
  for (const auto step : kSteps) {
    if (Step refusal = step(given, options)) {
      return std::visit([](auto&& problem) -> ParsedOptions { return problem; }, *refusal);
    }
  }
  return options;
}

}  // namespace

ParsedOptions parse_run_options(const std::vector<std::string>& args, const Settings& env) {
  ReadResult read = read_arguments(args);
  if (auto* error = std::get_if<OptionError>(&read)) return std::move(*error);
  const std::string_view program = args.empty() ? std::string_view("...") : args.front();
  return interpret(std::get<ReadArguments>(read), program, env);
}

}  // namespace runner
