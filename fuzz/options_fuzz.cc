// The command line and the environment: the input, split at NUL bytes, is
// the arguments; a piece that starts with '=' is an environment setting
// NAME=value instead. Whatever comes, parsing gives one of its four answers
// and the options it gives are consistent.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fuzz_check.h"
#include "golden_runner/runner/options.h"

namespace {

// Both optional fields may be unset, and an unset one passes; only a value that parsing did set is
// held to its rule.
void check_options(const runner::RunOptions& options) {
  fuzz::require(!options.test_threads || *options.test_threads > 0, "test_threads above 0");
  if (options.timing) {
    for (const auto kind : {runner::TestKind::unit, runner::TestKind::integration,
                            runner::TestKind::documentation, runner::TestKind::unknown}) {
      // The limits are looked up per kind, so one kind with its pair reversed is enough to abort.
      // Equal times pass.
      const auto limits = options.timing->limits_for(kind);
      fuzz::require(limits.warn <= limits.critical, "warn time not above critical time");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first element is fixed, so input pieces start at index 1.
  std::vector<std::string> args{"golden_vesk"};
  std::map<std::string, std::string> environment;
  std::size_t start = 0;
  // `<=` lets a last, empty piece through: "a\0=K=V\0" gives the arguments "a" and "" and sets K
  // to V, and empty input gives one empty argument.
  while (start <= input.size()) {
    // Without a further NUL, find gives npos, which min cuts to the input's size; `end + 1` then
    // ends the loop.
    const std::size_t end = std::min(input.find('\0', start), input.size());
    const std::string_view piece = input.substr(start, end - start);
    if (!piece.empty() && piece.front() == '=') {
      // The search skips the leading '='. "=A=b=c" sets A to "b=c", while "=A" has no second '='
      // and is dropped.
      const std::size_t equals = piece.find('=', 1);
      if (equals != std::string_view::npos) {
        // A repeated name keeps its last value.
        environment[std::string(piece.substr(1, equals - 1))] =
            std::string(piece.substr(equals + 1));
      }
    } else {
      args.emplace_back(piece);
    }
    start = end + 1;
  }
  const runner::Settings env(runner::Settings::Values(environment.begin(), environment.end()));

  const runner::ParsedOptions parsed = runner::parse_run_options(args, env);
  // get_if gives null for every alternative but the one held, so one of these four blocks runs per
  // input.
  if (const auto* options = std::get_if<runner::RunOptions>(&parsed)) check_options(*options);
  if (const auto* help = std::get_if<runner::HelpRequested>(&parsed)) {
    fuzz::require(!help->text.empty() && help->text.back() == '\n', "help ends with a line break");
  }
  if (const auto* error = std::get_if<runner::OptionError>(&parsed)) {
    fuzz::require(!error->message.empty(), "an error has a message");
  }
  if (const auto* failure = std::get_if<runner::SettingFailure>(&parsed)) {
    fuzz::require(!failure->message.empty(), "a setting failure has a message");
  }
  return 0;
}
