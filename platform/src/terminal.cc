/*
 * Maps a colour to its stored sequence; a value outside the four named colours gives the reset
 * sequence.
 */
#include "golden_runner/platform/terminal.h"

namespace platform {

const std::string& TerminalColours::foreground(Colour colour) const {
  switch (colour) {
    case Colour::Red:
      return red_;
    case Colour::Green:
      return green_;
    case Colour::Yellow:
      return yellow_;
    case Colour::Cyan:
      return cyan_;
  }
  return reset_;
}

}  // namespace platform
