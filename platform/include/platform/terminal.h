#pragma once

#include <optional>
#include <string>

namespace platform {

bool stdout_is_terminal();

// Standard terminal colour numbers.
enum class Colour { Red = 1, Green = 2, Yellow = 3, Cyan = 6 };

// Colour sequences of the terminal named by TERM, from its terminfo
// capability description.
class TerminalColours {
 public:
  // Nothing when TERM is unset or no capability description is found.
  static std::optional<TerminalColours> from_environment();

  const std::string& foreground(Colour colour) const;
  // Back to the terminal's default attributes.
  const std::string& reset() const { return reset_; }

 private:
  std::string red_, green_, yellow_, cyan_, reset_;
};

}  // namespace platform
