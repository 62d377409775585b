#include "platform/terminal.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include "broken_pipe_state-posix.h"

// terminfo's header defines many short macros (lines, columns, ...): it comes
// last and only this file sees it.
#include <term.h>

namespace platform {

bool stdout_is_terminal() { return isatty(standard_output_descriptor) == 1; }

namespace {

Result<void> write_every_byte(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Error::last_os_error();
    }
    if (written == 0) {
      return Error::with_message(ErrorKind::WriteZero, "failed to write whole buffer");
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

// A reader that went away (`... | head`) must give the writer an error, not
// end the process by SIGPIPE while tests still hold their homes: the signal
// is blocked for the write, and the one the write raised is taken back.
Result<void> write_all(int descriptor, std::string_view bytes) {
  if (const sigset_t* before = broken_pipe::mask_before_block()) {
    // A BrokenPipeBlock on this thread already keeps the signal blocked.
    Result<void> result = write_every_byte(descriptor, bytes);
    if (!result && result.error().os_code() == EPIPE && ::sigismember(before, SIGPIPE) == 0) {
      broken_pipe::discard_pending();
    }
    return result;
  }
  sigset_t broken_pipe;
  sigset_t previous;
  ::sigemptyset(&broken_pipe);
  ::sigaddset(&broken_pipe, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &broken_pipe, &previous);
  Result<void> result = write_every_byte(descriptor, bytes);
  if (!result && result.error().os_code() == EPIPE && ::sigismember(&previous, SIGPIPE) == 0) {
    const timespec no_wait{0, 0};
    while (::sigtimedwait(&broken_pipe, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return result;
}

Result<void> write_in_console_colour(int descriptor, std::string_view text, Colour) {
  return write_all(descriptor, text);
}

namespace {

// A string capability of the current terminal, or nothing when the terminal
// lacks it.
std::optional<std::string> string_capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return std::nullopt;
  return std::string(value);
}

std::string colour_sequence(const std::string& setaf_template, Colour colour) {
  const char* sequence = tiparm(setaf_template.c_str(), static_cast<int>(colour));
  return sequence != nullptr ? std::string(sequence) : std::string();
}

}  // namespace

std::optional<TerminalColours> TerminalColours::from_environment() {
  // terminfo keeps the loaded description in process-wide state.
  static std::mutex terminfo_mutex;
  const std::lock_guard lock(terminfo_mutex);

  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return std::nullopt;

  // With a place for the status, setupterm reports a missing description
  // instead of ending the process.
  int status = 0;
  if (setupterm(term, standard_output_descriptor, &status) != 0 || status != 1) {
    return std::nullopt;
  }
  TERMINAL* const loaded = cur_term;

  std::optional<TerminalColours> colours;
  std::optional<std::string> setaf_template = string_capability("setaf");
  std::optional<std::string> reset_text = string_capability("sgr0");
  if (!reset_text) reset_text = string_capability("op");
  if (setaf_template && reset_text) {
    colours = TerminalColours(colour_sequence(*setaf_template, Colour::Red),
                              colour_sequence(*setaf_template, Colour::Green),
                              colour_sequence(*setaf_template, Colour::Yellow),
                              colour_sequence(*setaf_template, Colour::Cyan), *reset_text);
  }
  del_curterm(loaded);
  return colours;
}

}  // namespace platform
