/*
 * Checks that terminal colours come from the terminfo entry TERM names, and that there are none
 * when the entry is missing or lacks them. Each case sets TERM through a guard before asking for
 * colours, because the lookup reads the environment on every call.
 */
#include "golden_runner/platform/terminal.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace platform {
namespace {

// Sets TERM for one test and puts the old value back afterwards.
class ScopedTerm {
 public:
  explicit ScopedTerm(const char* value) {
    // Copied at once, because setenv or unsetenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("TERM")) old_ = old;
    if (value != nullptr) {
      setenv("TERM", value, 1);
    } else {
      unsetenv("TERM");
    }
  }
  ~ScopedTerm() {
    if (old_) {
      setenv("TERM", old_->c_str(), 1);
    } else {
      unsetenv("TERM");
    }
  }
  ScopedTerm(const ScopedTerm&) = delete;
  ScopedTerm& operator=(const ScopedTerm&) = delete;

 private:
  std::optional<std::string> old_;
};

TEST(TerminalColours, ReadsColourSequencesOfTheNamedTerminal) {
  ScopedTerm term("xterm");
  const auto colours = TerminalColours::from_environment();
  ASSERT_TRUE(colours.has_value());
  EXPECT_EQ(colours->foreground(Colour::Red), "\x1b[31m");
  EXPECT_EQ(colours->foreground(Colour::Green), "\x1b[32m");
  EXPECT_EQ(colours->foreground(Colour::Yellow), "\x1b[33m");
  EXPECT_EQ(colours->foreground(Colour::Cyan), "\x1b[36m");
  EXPECT_EQ(colours->reset(), "\x1b(B\x1b[m");
}

TEST(TerminalColours, NoneWithoutAUsableDescription) {
  for (const char* value :
       {static_cast<const char*>(nullptr), "", "no-such-terminal-type", "dumb"}) {
    // Lives for one iteration, so TERM is back to its old value before the next one is set.
    ScopedTerm term(value);
    EXPECT_FALSE(TerminalColours::from_environment().has_value())
        << "TERM=" << (value != nullptr ? value : "(unset)");
  }
}

}  // namespace
}  // namespace platform
