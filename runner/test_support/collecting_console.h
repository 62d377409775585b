#pragma once

// Test support: a Console whose text is collected in a string.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "golden_runner/runner/console.h"

namespace runner::test_support {

class CollectedOutput final : public Output {
 public:
  explicit CollectedOutput(std::string& text) : text_(text) {}
  platform::Result<void> write(std::string_view bytes) override {
    text_.append(bytes);
    return {};
  }

 private:
  std::string& text_;
};

// Colour sequences that stay readable in an approved copy.
inline platform::TerminalColours marker_colours() {
  return platform::TerminalColours("<red>", "<green>", "<yellow>", "<cyan>", "</>");
}

// A console whose text lands in `text`; with `colour`, coloured words are
// wrapped in the marker sequences.
struct CollectingConsole {
  explicit CollectingConsole(bool colour = false)
      : console(std::make_unique<CollectedOutput>(text),
                colour ? std::optional(marker_colours()) : std::nullopt) {}
  std::string text;
  Console console;
};

}  // namespace runner::test_support
