#include "golden_runner/platform/terminal.h"

#include <cstdlib>
#include <mutex>

#include <unistd.h>

#include "golden_runner/platform/file.h"

// terminfo's header defines many short macros (lines, columns, ...): it comes
// last and only this file sees it.
#include <term.h>

namespace platform {

bool stdout_is_terminal() { return isatty(standard_output_descriptor) == 1; }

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
