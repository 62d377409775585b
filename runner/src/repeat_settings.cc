/*
 * Turns three environment settings into fields of RunOptions. They are read in a fixed order,
 * repeat, flaky, then empty, and the first bad value returns at once, leaving the later fields as
 * they were; nullopt means that all were accepted.
 */
#include "repeat_settings.h"

#include <string_view>

#include <fmt/format.h>

#include "golden_runner/runner/number_reader.h"
#include "golden_runner/runner/settings.h"

namespace runner {
namespace {

std::optional<Repeat> parse_repeat(std::string_view text) {
  struct Form {
    std::string_view prefix;
    Repeat::Mode mode;
  };
  static constexpr Form kForms[] = {{"until-fail:", Repeat::Mode::until_fail},
                                    {"until-pass:", Repeat::Mode::until_pass}};
  for (const Form& form : kForms) {
    if (!text.starts_with(form.prefix)) continue;
    const auto count = read_unsigned(text.substr(form.prefix.size()), SIZE_MAX);
    // Zero is a readable number but no usable count, so "until-fail:0" is refused just like
    // "until-fail:x".
    if (std::holds_alternative<NumberError>(count) || std::get<0>(count) == 0) return std::nullopt;
    return Repeat{form.mode, static_cast<std::size_t>(std::get<0>(count))};
  }
  return std::nullopt;
}

}  // namespace

std::optional<OptionError> read_repeat_settings(const Settings& env, RunOptions& options) {
  if (const auto text = env.non_empty(settings::kRepeat)) {
    options.repeat = parse_repeat(*text);
    if (!options.repeat) {
      return OptionError{fmt::format(
          "{} is `{}`, should be until-fail:N or until-pass:N with N a positive integer",
          settings::kRepeat, *text)};
    }
  }
  if (const auto text = env.non_empty(settings::kFlaky)) {
    if (*text != "fail" && *text != "pass") {
      return OptionError{
          fmt::format("{} is `{}`, should be fail or pass", settings::kFlaky, *text)};
    }
    options.flaky_fails = *text == "fail";
  }
  const auto fail_if_empty = env.non_empty(settings::kFailIfEmpty);
  // Any non-empty text but "0" switches this on, even "no". Unlike the two fields above, it is
  // assigned even when the setting is absent, which gives false.
  options.fail_if_empty = fail_if_empty && *fail_if_empty != "0";
  return std::nullopt;
}

}  // namespace runner
