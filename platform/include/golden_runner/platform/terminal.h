#pragma once

// Standard output as a terminal: whether it is one, writing to it in colour,
// and the colour sequences of the terminal it names (write_all, in
// platform/file.h, writes to any descriptor).

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "golden_runner/platform/result.h"

namespace platform {

bool stdout_is_terminal();

// The file descriptor of standard output.
inline constexpr int standard_output_descriptor = 1;

// Standard terminal colour numbers.
enum class Colour { Red = 1, Green = 2, Yellow = 3, Cyan = 6 };

// Colour sequences of the terminal named by TERM, from its terminfo
// capability description.
class TerminalColours {
 public:
  // Explicit sequences, for terminals described elsewhere and for tests.
  TerminalColours(std::string red, std::string green, std::string yellow, std::string cyan,
                  std::string reset)
      : red_(std::move(red)),
        green_(std::move(green)),
        yellow_(std::move(yellow)),
        cyan_(std::move(cyan)),
        reset_(std::move(reset)) {}

  // Colour through the console's text attributes instead of sequences in
  // the stream (Windows consoles): write with write_in_console_colour.
  static TerminalColours console() {
    TerminalColours colours({}, {}, {}, {}, {});
    colours.through_console_ = true;
    return colours;
  }

  // Nothing when TERM is unset, no capability description is found, or it
  // describes no way to set the foreground colour. On Windows: the console's
  // text attributes when standard output is a console, else the ANSI
  // sequences.
  static std::optional<TerminalColours> from_environment();

  bool through_console() const { return through_console_; }

  const std::string& foreground(Colour colour) const;
  // Back to the terminal's default attributes.
  const std::string& reset() const { return reset_; }

 private:
  std::string red_, green_, yellow_, cyan_, reset_;
  bool through_console_ = false;
};

// Writes `text` to the descriptor in the colour set through the console's
// text attributes, and restores the attributes from before it. Where the
// descriptor is no console (and on POSIX systems) the text goes plain; a
// colour change that the console refuses is ignored.
Result<void> write_in_console_colour(int descriptor, std::string_view text, Colour colour);

}  // namespace platform
