#include "runner/options.h"

#include <fmt/format.h>

#include <limits>

#include "number_reader.h"
#include "option_table.h"
#include "runner/settings.h"

namespace runner {

TimeThreshold TimingOptions::limits_for(TestKind kind) const {
  switch (kind) {
    case TestKind::unit: return unit_limits;
    case TestKind::integration: return integration_limits;
    case TestKind::documentation: return documentation_limits;
    case TestKind::unknown: break;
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
  const auto lead = static_cast<unsigned char>(text.front());
  const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  return std::min(length, text.size());
}

ReadResult read_arguments(const std::vector<std::string>& args) {
  ReadArguments read;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      read.filters.insert(read.filters.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                          args.end());
      break;
    }
    if (arg.size() < 2 || arg[0] != '-') {
      read.filters.push_back(arg);
      continue;
    }
    if (arg[1] == '-') {
      const std::string_view body = std::string_view(arg).substr(2);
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
      } else if (i + 1 < args.size()) {
        read.add(*definition, args[++i]);
      } else {
        return argument_missing(name);
      }
      continue;
    }
    std::string_view letters = std::string_view(arg).substr(1);
    while (!letters.empty()) {
      const std::string_view letter = letters.substr(0, character_length(letters));
      letters.remove_prefix(letter.size());
      const OptionSpec* definition = find_short_option(letter);
      if (definition == nullptr) return unrecognized(letter);
      if (!definition->takes_value()) {
        read.add(*definition);
        continue;
      }
      // A value option takes the rest of the group, or else the next argument.
      if (!letters.empty()) {
        read.add(*definition, std::string(letters));
      } else if (i + 1 < args.size()) {
        read.add(*definition, args[++i]);
      } else {
        return argument_missing(letter);
      }
      break;
    }
  }
  for (const OptionSpec& definition : option_table()) {
    if (!definition.repeatable && read.values(definition.id).size() > 1)
      return OptionError{fmt::format("Option '{}' given more than once", definition.display_name())};
  }
  return read;
}

bool setting_is_on(const EnvLookup& env, const char* name) {
  const auto value = env(name);
  return value.has_value() && *value != "0";
}

std::string experimental_refusal(const OptionSpec& definition) {
  return fmt::format(
      "The \"{}\" {} is only accepted on the experimental channel of the runner: pass "
      "-Z unstable-options with {} set",
      definition.long_name, definition.takes_value() ? "option" : "flag", settings::kExperimental);
}

// Reads one "warn,critical" threshold setting into `limits`; a message when
// the setting is malformed.
std::optional<std::string> read_threshold(const EnvLookup& env, const char* name,
                                          TimeThreshold& limits) {
  const auto value = env(name);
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
    parts[k] = std::chrono::milliseconds(
        static_cast<std::chrono::milliseconds::rep>(std::min(std::get<0>(number), kMostMilliseconds)));
  }
  if (parts[1] < parts[0])
    return std::string("Test execution warn time should be less or equal to the critical time");
  limits = {parts[0], parts[1]};
  return std::nullopt;
}

// The meaning of what was read, step by step; the first problem ends it.
ParsedOptions interpret(const ReadArguments& read, std::string_view program, const EnvLookup& env) {
  using enum OptionId;
  if (read.given(help)) return HelpRequested{help_text(program)};

  bool experimental = false;
  if (const std::string* z = read.value(unstable)) {
    if (!env(settings::kExperimental)) {
      return OptionError{fmt::format(
          "the option `Z` is only accepted when {} is set (a development build of the runner)",
          settings::kExperimental)};
    }
    if (*z != "unstable-options") return OptionError{"Unrecognized option to `Z`"};
    experimental = true;
  }
  if (!experimental) {
    for (const OptionSpec& definition : option_table())
      if (definition.experimental && read.given(definition.id)) return OptionError{experimental_refusal(definition)};
  }

  RunOptions options;
  for (const OptionSpec& definition : option_table())
    if (definition.flag != nullptr && read.given(definition.id)) options.*definition.flag = true;

  if (read.given(report_time) || read.given(ensure_time)) {
    TimingOptions timing;
    timing.enforce_limits = read.given(ensure_time);
    const std::pair<const char*, TimeThreshold*> thresholds[] = {
        {settings::kTimeUnit, &timing.unit_limits},
        {settings::kTimeIntegration, &timing.integration_limits},
        {settings::kTimeDoc, &timing.documentation_limits},
    };
    for (const auto& [name, limits] : thresholds)
      if (auto failure = read_threshold(env, name, *limits)) return SettingFailure{*failure};
    options.timing = timing;
  }

  options.shuffle = read.given(shuffle) || (experimental && setting_is_on(env, settings::kShuffle));

  if (const std::string* seed = read.value(shuffle_seed)) {
    const auto number = read_unsigned(*seed);
    if (const auto* error = std::get_if<NumberError>(&number)) {
      return OptionError{
          fmt::format("argument for --shuffle-seed must be a number (error: {})", error->reason)};
    }
    options.shuffle_seed = std::get<0>(number);
  } else if (experimental) {
    if (const auto value = env(settings::kShuffleSeed)) {
      const auto number = read_unsigned(*value);
      if (std::holds_alternative<NumberError>(number)) {
        return SettingFailure{
            fmt::format("{} is `{}`, should be a number.", settings::kShuffleSeed, *value)};
      }
      options.shuffle_seed = std::get<0>(number);
    }
  }

  options.skip = read.values(skip);
  options.run_benchmarks = read.given(bench);
  options.run_tests = !read.given(bench) || read.given(test);
  if (const std::string* path = read.value(logfile)) options.log_file = *path;

  if (read.given(include_ignored) && read.given(ignored))
    return OptionError{"the options --include-ignored and --ignored are mutually exclusive"};
  if (read.given(include_ignored)) options.ignored = IgnoredSelection::include;
  if (read.given(ignored)) options.ignored = IgnoredSelection::only;

  options.filters = read.filters;
  options.no_capture = read.given(no_capture) || read.given(nocapture) ||
                       setting_is_on(env, settings::kNoCapture);

  if (const std::string* threads = read.value(test_threads)) {
    const auto number = read_unsigned(*threads, std::numeric_limits<std::size_t>::max());
    if (const auto* error = std::get_if<NumberError>(&number)) {
      return OptionError{fmt::format(
          "argument for --test-threads must be a number > 0 (error: {})", error->reason)};
    }
    if (std::get<0>(number) == 0)
      return OptionError{"argument for --test-threads must not be 0"};
    options.test_threads = static_cast<std::size_t>(std::get<0>(number));
  }

  if (const std::string* value = read.value(color)) {
    if (*value == "always") {
      options.color = ColorConfig::always;
    } else if (*value == "never") {
      options.color = ColorConfig::never;
    } else if (*value != "auto") {
      return OptionError{fmt::format(
          "argument for --color must be auto, always, or never (was {})", *value)};
    }
  }

  if (const std::string* value = read.value(format)) {
    if (*value == "pretty") {
      options.format = OutputFormat::pretty;
    } else if (*value == "terse") {
      options.format = OutputFormat::terse;
    } else if (*value == "json" || *value == "junit") {
      if (!experimental) {
        return OptionError{fmt::format(
            "The \"{}\" format is only accepted with -Z unstable-options ({} set)", *value,
            settings::kExperimental)};
      }
      options.format = *value == "json" ? OutputFormat::json : OutputFormat::junit;
    } else {
      return OptionError{fmt::format(
          "argument for --format must be pretty, terse, json or junit (was {})", *value)};
    }
  } else if (read.given(quiet)) {
    options.format = OutputFormat::terse;
  }
  return options;
}

}  // namespace

ParsedOptions parse_run_options(const std::vector<std::string>& args, const EnvLookup& env) {
  ReadResult read = read_arguments(args);
  if (auto* error = std::get_if<OptionError>(&read)) return std::move(*error);
  const std::string_view program = args.empty() ? std::string_view("...") : args.front();
  return interpret(std::get<ReadArguments>(read), program, env);
}

}  // namespace runner
