#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <source_location>
#include <thread>
#include <variant>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "failure_hook.h"
#include "golden_runner/platform/broken_pipe.h"
#include "golden_runner/platform/environment.h"
#include "golden_runner/platform/file.h"
#include "golden_runner/platform/interrupts.h"
#include "golden_runner/platform/path_text.h"
#include "golden_runner/platform/terminal.h"
#include "golden_runner/platform/thread.h"
#include "golden_runner/runner/console.h"
#include "golden_runner/runner/runner.h"
#include "golden_runner/runner/settings.h"
#include "live_runs.h"
#include "log_file.h"
#include "protocol_files.h"
#include "repeat_settings.h"
#include "reporters/fan_out.h"
#include "reporters/junit_document.h"
#include "reporters/listing_details.h"
#include "run.h"
#include "test_protocol.h"

namespace runner {
namespace {

constexpr int kSuccessStatus = 0;
constexpr int kFailureStatus = 101;

[[noreturn]] void exit_failed() { std::exit(kFailureStatus); }

int io_error(const platform::Error& error) {
  platform::write_to_stderr(fmt::format("error: io error when listing tests: {}\n", error.debug()));
  return kFailureStatus;
}

int error_line(std::string_view message) {
  platform::write_to_stderr(fmt::format("error: {}\n", message));
  return kFailureStatus;
}

// Runs the failure hook for the message on this thread, as a raised
// failure would (to standard error: the runner's thread does not capture).
int report_failure(const std::string& message,
                   std::source_location where = std::source_location::current()) {
  run_failure_hook(message, position_of(where));
  return kFailureStatus;
}

[[noreturn]] void exit_with_failure(const std::string& message) {
  report_failure(message);
  exit_failed();
}

// After a later interrupt, how long bodies still going (stuck in a test's
// own code rather than in a tool run, which the later interrupt kills at
// once) are waited for before the process ends without them.
constexpr std::chrono::seconds kHurriedWait{5};
// How long the line may take to write (standard error may be a pipe that
// nobody reads) before the process ends by the signal without it.
constexpr std::chrono::seconds kLineWait{2};

// After an interrupt: the tests' tool runs have been ended and their bodies
// have returned (their homes are removed). One line says so; then the
// process ends by the same signal, so that a calling shell sees the
// interrupt. Both the runner's thread and the interrupt watcher's may get
// here (the runner's may be stuck in a report write); the first one ends
// the process, the other waits for that. `left_going` names bodies that a
// later interrupt gave up on: a second line says so.
[[noreturn]] void exit_interrupted(const Interruption& interruption,
                                   const std::vector<std::string>& left_going = {}) {
  static std::mutex once;
  once.lock();
  const platform::Interrupt signal{interruption.signal_number, interruption.signal_name};
  auto deadline = platform::start_thread("interrupted", [signal] {
    std::this_thread::sleep_for(kLineWait);
    platform::end_by_interrupt(signal);
  });
  std::string line = "error: interrupted by " + interruption.signal_name;
  if (interruption.running.empty()) {
    line += "; no test was running\n";
  } else {
    line += fmt::format("; tests still running: {}\n", fmt::join(interruption.running, ", "));
  }
  if (!left_going.empty()) {
    line += fmt::format("note: ended without waiting for {}; what they made may be left\n",
                        fmt::join(left_going, ", "));
  }
  platform::write_to_stderr(line);
  platform::end_by_interrupt(signal);
}

// While interrupted (on the watcher's thread): ends the process once every
// body has returned, or once a later interrupt has waited long enough.
void end_when_settled(const LiveRuns& live) {
  if (live.settled()) exit_interrupted(*live.interruption());
  const auto hurried_at = live.hurried_at();
  if (hurried_at && std::chrono::steady_clock::now() - *hurried_at > kHurriedWait) {
    exit_interrupted(*live.interruption(), live.unsettled());
  }
}

// Runs the tests. The first interrupt ends the run cleanly; a later one
// cuts short the grace period of the tools being ended, and bounds the wait
// for the tests' bodies.
RunResult<bool> run_watching_interrupts(const RunOptions& options, std::vector<TestRecord> tests,
                                        const ReportTargets& targets, RunSeams seams) {
  auto live = std::make_shared<LiveRuns>();
  seams.live_runs = live;
  // Without a watcher (it could not start) an interrupt ends the process
  // as it always would.
  std::optional<platform::InterruptWatcher> watcher;
  if (auto started = platform::InterruptWatcher::start(
          [live](const platform::Interrupt& interrupt) {
            live->interrupt(interrupt.number, interrupt.name);
          },
          [live] { end_when_settled(*live); })) {
    watcher.emplace(std::move(started.value()));
  }
  auto succeeded = run_tests(options, std::move(tests), targets, seams);
  if (auto interruption = live->interruption()) exit_interrupted(*interruption);
  // An interrupt that comes while the watcher stops is still honoured.
  watcher.reset();
  if (auto interruption = live->interruption()) exit_interrupted(*interruption);
  return succeeded;
}

// The result file's suite name: the program's file name without its
// directory and without a Windows ".exe".
std::string suite_name_of(const std::vector<std::string>& args) {
  if (args.empty() || args[0].empty()) return "test";
  std::string_view name = args[0];
  if (const auto slash = name.find_last_of("/\\"); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  if (name.size() > 4 && (name.ends_with(".exe") || name.ends_with(".EXE"))) name.remove_suffix(4);
  return name.empty() ? "test" : std::string(name);
}

// The colours of the report, when it is coloured.
std::optional<platform::TerminalColours> report_colours(const RunOptions& options,
                                                        const Settings& env) {
  if (!colour_wanted(options.color, options.no_capture, platform::stdout_is_terminal(),
                     env.non_empty(settings::kNoColor).has_value())) {
    return std::nullopt;
  }
  return platform::TerminalColours::from_environment();
}

// The log file of --logfile, if any.
platform::Result<std::optional<LogFile>> open_log(const RunOptions& options) {
  if (!options.log_file) return std::optional<LogFile>();
  auto created = LogFile::create(*options.log_file);
  if (!created) return created.error();
  return std::optional<LogFile>(std::move(created.value()));
}

// The log file's lines, when there is one.
void write_log_through(ReportTargets& targets, std::optional<LogFile>& log) {
  if (!log) return;
  targets.log_result = [&log](const TestRecord& record, const TestOutcome& outcome,
                              std::optional<Duration> duration) {
    return log->write_result(record, outcome, duration);
  };
  targets.log_listed = [&log](std::string_view type_word, const TestRecord& record) {
    return log->write_listed(type_word, record);
  };
}

// The result file of the test protocol: for a run whose protocol names one.
// What may not be written (a directory, a block device, ...) is refused here,
// at start.
platform::Result<std::optional<ResultFile>> open_result_file(const RunOptions& options,
                                                             const TestProtocol& protocol) {
  if (options.list || !protocol.xml_output_file) return std::optional<ResultFile>();
  auto opened = ResultFile::open(platform::path_from_text(*protocol.xml_output_file));
  if (!opened) return opened.error();
  return std::optional<ResultFile>(std::move(opened).value());
}

// The console's reporter, fanned out to the listing's detail lines or to
// the result file when either is wanted.
std::unique_ptr<Reporter> fanned_out_reporter(const RunOptions& options, const Settings& env,
                                              Console& console,
                                              std::optional<ResultFile>& result_file,
                                              const std::string& suite_name) {
  std::unique_ptr<Reporter> reporter = make_reporter(options, console);
  if (options.list && env.is_on(settings::kListDetails)) {
    return make_fan_out_reporter(std::move(reporter), make_listing_details_reporter(console));
  }
  if (result_file) {
    return make_fan_out_reporter(std::move(reporter),
                                 make_junit_file_reporter(options, *result_file, suite_name));
  }
  return reporter;
}

// The first write error of the console or the result file.
std::function<std::optional<platform::Error>()> first_report_error(
    const Console& console, const std::optional<ResultFile>& result_file,
    const TestProtocol& protocol) {
  return [&console, &result_file, &protocol]() -> std::optional<platform::Error> {
    if (console.error()) return console.error();
    if (result_file && result_file->error()) {
      return platform::Error::with_message(
          result_file->error()->kind(),
          fmt::format("cannot write {} `{}`: {}", settings::kXmlOutputFile,
                      *protocol.xml_output_file, result_file->error()->text()));
    }
    return std::nullopt;
  };
}

// Lists or runs; gives the process's exit status.
int list_or_run(const RunOptions& options, const TestProtocol& protocol,
                std::optional<ResultFile>& result_file, std::vector<TestRecord> tests,
                const Settings& env, const std::string& suite_name) {
  // The report is written piece by piece from this thread: blocking SIGPIPE
  // once here spares two signal-mask calls around every piece.
  const platform::BrokenPipeBlock broken_pipe_block;
  Console console(standard_output(), report_colours(options, env));
  if (options.log_file) console.write(kLogfileDeprecationWarning);
  if (const auto& error = console.error()) return io_error(*error);
  auto opened_log = open_log(options);
  if (!opened_log) return io_error(opened_log.error());
  std::optional<LogFile> log = std::move(opened_log).value();
  const std::unique_ptr<Reporter> reporter =
      fanned_out_reporter(options, env, console, result_file, suite_name);
  ReportTargets targets{*reporter, first_report_error(console, result_file, protocol), {}, {}};
  targets.wants_durations = result_file.has_value();
  write_log_through(targets, log);

  if (options.list) {
    if (auto listed = list_tests(options, std::move(tests), targets); !listed) {
      return io_error(listed.error());
    }
    return kSuccessStatus;
  }
  auto succeeded = run_watching_interrupts(options, std::move(tests), targets, RunSeams{});
  if (!succeeded) {
    if (const auto* stopped = std::get_if<RunStopped>(&succeeded.error())) {
      return report_failure(stopped->message);
    }
    if (const auto* refused = std::get_if<RunRefused>(&succeeded.error())) {
      return error_line(refused->message);
    }
    return io_error(std::get<platform::Error>(succeeded.error()));
  }
  return succeeded.value() ? kSuccessStatus : kFailureStatus;
}

// Touches the shard status file and creates the premature-exit marker, then
// lists or runs. The marker goes when this returns, so only an ending that
// bypasses the runner leaves it behind.
int run_under_protocol(const RunOptions& options, const TestProtocol& protocol,
                       std::vector<TestRecord> tests, const Settings& env,
                       const std::string& suite_name) {
  if (protocol.shard_status_file) {
    const auto status_file = platform::path_from_text(*protocol.shard_status_file);
    if (auto touched = touch_shard_status_file(status_file); !touched) {
      return error_line(fmt::format("cannot create {} `{}`: {}", settings::kShardStatusFile,
                                    *protocol.shard_status_file, touched.error().text()));
    }
  }
  std::optional<PrematureExitMarker> marker;
  if (protocol.premature_exit_file) {
    auto created =
        PrematureExitMarker::create(platform::path_from_text(*protocol.premature_exit_file));
    if (!created) {
      return error_line(fmt::format("cannot create {} `{}`: {}", settings::kPrematureExitFile,
                                    *protocol.premature_exit_file, created.error().text()));
    }
    marker.emplace(std::move(created.value()));
  }
  auto result_file = open_result_file(options, protocol);
  if (!result_file) {
    return error_line(fmt::format("cannot write {} `{}`: {}", settings::kXmlOutputFile,
                                  *protocol.xml_output_file, result_file.error().text()));
  }
  return list_or_run(options, protocol, result_file.value(), std::move(tests), env, suite_name);
}

}  // namespace

void runner_main(const std::vector<std::string>& args, std::vector<TestRecord> registry) {
  std::vector<TestRecord> tests = std::move(registry);
  // A value that is not text is never taken for unset: a filter or a
  // result file would silently go missing.
  if (const auto error = setting_not_text(settings::kMustBeText)) {
    error_line(*error);
    exit_failed();
  }
  const Settings& env = process_settings();
  ParsedOptions parsed = parse_run_options(args, env);

  if (const auto* help = std::get_if<HelpRequested>(&parsed)) {
    platform::write_to_stdout(help->text);
    return;
  }
  if (const auto* error = std::get_if<OptionError>(&parsed)) {
    error_line(error->message);
    exit_failed();
  }
  if (const auto* failure = std::get_if<SettingFailure>(&parsed)) {
    exit_with_failure(failure->message);
  }
  auto protocol = read_test_protocol(env);
  if (const auto* error = std::get_if<OptionError>(&protocol)) {
    error_line(error->message);
    exit_failed();
  }
  RunOptions options = std::move(std::get<RunOptions>(parsed));
  apply_test_protocol(std::get<TestProtocol>(protocol), options);
  if (auto error = read_repeat_settings(env, options)) {
    error_line(error->message);
    exit_failed();
  }

  const int status = run_under_protocol(options, std::get<TestProtocol>(protocol), std::move(tests),
                                        env, suite_name_of(args));
  if (status != kSuccessStatus) std::exit(status);
}

std::vector<std::string> arguments(int argc, char** argv) {
  return platform::process_arguments(argc, argv);
}

}  // namespace runner
