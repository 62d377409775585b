#include <cstdlib>
#include <variant>

#include <fmt/format.h>

#include "log_file.h"
#include "platform/broken_pipe.h"
#include "platform/environment.h"
#include "platform/terminal.h"
#include "run.h"
#include "runner/console.h"
#include "runner/runner.h"
#include "standard_streams.h"

namespace runner {
namespace {

constexpr int kFailureStatus = 101;

[[noreturn]] void exit_failed() { std::exit(kFailureStatus); }

[[noreturn]] void exit_with_io_error(const platform::Error& error) {
  write_to_stderr(fmt::format("error: io error when listing tests: {}\n", error.debug()));
  exit_failed();
}

// Raises the failure on this thread, so that the failure hook reports it
// (to standard error: the runner's thread does not capture), then exits.
[[noreturn]] void exit_with_failure(const std::string& message) {
  try {
    fail(message);
  } catch (const Failure&) {
  }
  exit_failed();
}

// Lists or runs; returns normally only when the process should end with 0.
void list_or_run(const RunOptions& options, std::vector<TestRecord> tests, const EnvLookup& env) {
  // The report is written piece by piece from this thread: blocking SIGPIPE
  // once here spares two signal-mask calls around every piece.
  const platform::BrokenPipeBlock broken_pipe_block;
  std::optional<platform::TerminalColours> colours;
  if (colour_wanted(options.color, options.no_capture, platform::stdout_is_terminal())) {
    colours = platform::TerminalColours::from_environment();
  }
  Console console(standard_output(), std::move(colours));
  if (options.log_file) console.write(kLogfileDeprecationWarning);
  if (const auto& error = console.error()) exit_with_io_error(*error);

  std::optional<LogFile> log;
  if (options.log_file) {
    auto created = LogFile::create(*options.log_file);
    if (!created) exit_with_io_error(created.error());
    log.emplace(std::move(created.value()));
  }
  const std::unique_ptr<Reporter> reporter = make_reporter(options, console);
  ReportTargets targets{*reporter, [&console] { return console.error(); }, {}, {}};
  if (log) {
    targets.log_result = [&log](const TestRecord& record, const TestOutcome& outcome,
                                std::optional<Duration> duration) {
      return log->write_result(record, outcome, duration);
    };
    targets.log_listed = [&log](std::string_view type_word, const TestRecord& record) {
      return log->write_listed(type_word, record);
    };
  }

  if (options.list) {
    if (auto listed = list_tests(options, std::move(tests), targets); !listed) {
      exit_with_io_error(listed.error());
    }
    return;
  }
  RunSeams seams;
  seams.env = env;
  auto succeeded = run_tests(options, std::move(tests), targets, seams);
  if (!succeeded) {
    if (const auto* stopped = std::get_if<RunStopped>(&succeeded.error())) {
      exit_with_failure(stopped->message);
    }
    exit_with_io_error(std::get<platform::Error>(succeeded.error()));
  }
  if (!succeeded.value()) exit_failed();
}

}  // namespace

void runner_main(const std::vector<std::string>& args, std::vector<TestRecord> registry) {
  std::vector<TestRecord> tests = std::move(registry);
  const EnvLookup env = process_environment();
  ParsedOptions parsed = parse_run_options(args, env);

  if (const auto* help = std::get_if<HelpRequested>(&parsed)) {
    write_to_stdout(help->text);
    return;
  }
  if (const auto* error = std::get_if<OptionError>(&parsed)) {
    write_to_stderr(fmt::format("error: {}\n", error->message));
    exit_failed();
  }
  if (const auto* failure = std::get_if<SettingFailure>(&parsed)) {
    exit_with_failure(failure->message);
  }
  list_or_run(std::get<RunOptions>(parsed), std::move(tests), env);
}

std::vector<std::string> arguments(int argc, char** argv) {
  return platform::process_arguments(argc, argv);
}

}  // namespace runner
