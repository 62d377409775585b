/*
 * Builds the errors for a run that was stopped, ran out of time or lost part of its output. Each
 * stream error keeps the kind of its cause and puts the stream's name around the cause's text. The
 * stopped and timed-out errors carry two texts, a message for people and a structured debug form,
 * both built from the same command line. Output enters the timeout error only as a quoted,
 * shortened start.
 */
#include "run_errors.h"

#include <string>

#include <fmt/format.h>

#include "golden_runner/platform/string_literal.h"

namespace platform {
namespace {

// Enough to see what the tool was doing; a flood stays out of the message.
constexpr std::size_t kShownBytes = 4096;

bool needs_quotes(std::string_view text) {
  // An empty argument would otherwise leave just a space in the command line.
  if (text.empty()) return true;
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be -61 and pass for a control
    // character; as unsigned it is 195 and needs no quotes.
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == 0x7f || c == '"' || c == '\'') return true;
  }
  return false;
}

// A stream whose start cannot be read back shows as empty: the message is
// about the time limit.
std::string shown_output(const StreamBytes& bytes) {
  auto start = bytes.read(0, kShownBytes);
  const std::string shown = start ? std::move(start).value() : std::string();
  // Sizes are compared before quoting, so escapes do not change the count: of 5000 bytes, 4096 are
  // shown and "904 bytes more" follows. After a failed read nothing is shown and the whole size is
  // counted as more.
  if (bytes.size() <= shown.size()) return quote_literal(shown);
  return fmt::format("{} and {} bytes more", quote_literal(shown), bytes.size() - shown.size());
}

}  // namespace

std::string command_line(const Command& command) {
  std::string line =
      needs_quotes(command.program) ? quote_literal(command.program) : command.program;
  for (const std::string& arg : command.args) {
    line += ' ';
    line += needs_quotes(arg) ? quote_literal(arg) : arg;
  }
  return line;
}

std::string seconds_text(std::chrono::nanoseconds duration) {
  // Counting in double keeps the fraction: 2500 ms gives 2.5, where whole seconds would give 2.
  return fmt::format("{}", std::chrono::duration<double>(duration).count());
}

Error stream_not_kept(std::string_view name, const Error& cause) {
  return Error::with_message(cause.kind(), std::string(name) +
                                               " of the run could not be kept whole (" +
                                               cause.text() + "); it is not compared");
}

Error stream_not_read_back(std::string_view name, const Error& cause) {
  return Error::with_message(cause.kind(), std::string(name) +
                                               " of the run could not be read back from its "
                                               "scratch file (" +
                                               cause.text() + ")");
}

Error stopped_run_error(const Command& command, std::string_view reason) {
  const std::string line = command_line(command);
  // The debug text quotes the whole line again, on top of any quotes its arguments already have.
  return Error::custom(ErrorKind::Interrupted, fmt::format("`{}` was stopped: {}", line, reason),
                       fmt::format("RunStopped {{ command: {}, reason: {} }}", quote_literal(line),
                                   quote_literal(reason)));
}

Error timed_out_run_error(const Command& command, std::chrono::nanoseconds limit,
                          const StreamBytes& stdout_bytes, const StreamBytes& stderr_bytes) {
  const std::string line = command_line(command);
  const std::string seconds = seconds_text(limit);
  const std::string out = shown_output(stdout_bytes);
  const std::string err = shown_output(stderr_bytes);
  // Both streams are already quoted by shown_output, so only the command line is quoted for the
  // debug text.
  return Error::custom(
      ErrorKind::TimedOut,
      fmt::format("`{}` ran past the time limit of {} s and was ended; standard output so far: "
                  "{}, standard error so far: {}",
                  line, seconds, out, err),
      fmt::format("RunTimedOut {{ command: {}, limit: {}s, stdout: {}, stderr: {} }}",
                  quote_literal(line), seconds, out, err));
}

}  // namespace platform
