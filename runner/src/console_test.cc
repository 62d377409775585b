/*
 * Drives Console with an Output that records its writes in a vector owned by the test and can be
 * told to fail from a given write on. The Console takes ownership of that output, so a test
 * follows it through the vector or through a reference taken before the move. Readable markers
 * such as <red> take the place of colour codes, which keeps the expected texts plain. The last
 * test needs no output and checks colour_wanted row by row.
 */
#include "golden_runner/runner/console.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace runner {
namespace {

// Records every write; fails from the given write on (counting from 0).
class ScriptedOutput final : public Output {
 public:
  ScriptedOutput(std::vector<std::string>& writes, std::size_t failing_from)
      : writes_(writes), failing_from_(failing_from) {}

  platform::Result<void> write(std::string_view bytes) override {
    // A failed write is not recorded, so the size stays put and later writes fail as well. With
    // failing_from 1, the first write succeeds and the second fails.
    if (writes_.size() >= failing_from_) {
      ++attempts_after_failure_;
      return platform::Error::of_kind(platform::ErrorKind::StorageFull);
    }
    writes_.emplace_back(bytes);
    return {};
  }
  // Includes the write that failed first, so 1 means that nothing was tried after it.
  int attempts_after_failure_ = 0;

 private:
  // A reference, so the test's vector must outlive the Console that owns this output.
  std::vector<std::string>& writes_;
  std::size_t failing_from_;
};

platform::TerminalColours marker_colours() {
  return platform::TerminalColours("<red>", "<green>", "<yellow>", "<cyan>", "</>");
}

TEST(Console, ColouredWordsAreWrappedOnlyWhenColourIsOn) {
  struct Case {
    bool colour;
    std::string expected;
  };
  const Case cases[] = {
      {false, "test result: ok. FAILED ignored bench"},
      {true, "test result: <green>ok</>. <red>FAILED</> <yellow>ignored</> <cyan>bench</>"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> writes;
    // SIZE_MAX is out of reach for the number of writes, so this output does not fail.
    Console console(std::make_unique<ScriptedOutput>(writes, SIZE_MAX),
                    c.colour ? std::optional(marker_colours()) : std::nullopt);
    EXPECT_EQ(console.colour_on(), c.colour);
    console.write("test result: ");
    console.write_coloured("ok", platform::Colour::Green);
    console.write(". ");
    console.write_coloured("FAILED", platform::Colour::Red);
    console.write(" ");
    console.write_coloured("ignored", platform::Colour::Yellow);
    console.write(" ");
    console.write_coloured("bench", platform::Colour::Cyan);
    // Joined before the comparison: the test fixes the text, not how it is split into writes.
    std::string text;
    for (const std::string& piece : writes) text += piece;
    EXPECT_EQ(text, c.expected);
    EXPECT_FALSE(console.error().has_value());
  }
}

TEST(Console, KeepsTheFirstWriteErrorAndSkipsLaterWrites) {
  std::vector<std::string> writes;
  auto output = std::make_unique<ScriptedOutput>(writes, 1);
  // Taken while `output` still owns the object. Moving the unique_ptr leaves the object where it
  // is, so the reference holds as long as the Console lives.
  ScriptedOutput& scripted = *output;
  Console console(std::move(output), marker_colours());

  console.write("first\n");
  console.write("second\n");
  console.write_coloured("ok", platform::Colour::Green);
  console.write("third\n");

  EXPECT_EQ(writes, std::vector<std::string>{"first\n"});
  // Of four writes asked for, the first is recorded, the second fails, and the other two, one of
  // them coloured, must not reach the output.
  EXPECT_EQ(scripted.attempts_after_failure_, 1);
  ASSERT_TRUE(console.error().has_value());
  EXPECT_EQ(console.error()->kind(), platform::ErrorKind::StorageFull);
}

TEST(Console, ColourWanted) {
  struct Case {
    ColorConfig config;
    bool no_capture;
    bool terminal;
    bool wanted;
    // Rows that leave this out mean that NO_COLOR was not requested.
    bool no_color = false;
  };
  // The first two rows set every other input against the configured choice: `always` wins without
  // a terminal, `never` wins on one.
  const Case cases[] = {
      {ColorConfig::always, true, false, true},
      {ColorConfig::never, false, true, false},
      {ColorConfig::auto_, false, true, true},
      {ColorConfig::auto_, false, false, false},       // a file or a pipe
      {ColorConfig::auto_, true, true, false},         // output of tests may interleave
      {ColorConfig::auto_, false, true, false, true},  // NO_COLOR
      {ColorConfig::always, false, true, true, true},  // asked for on the command line
  };
  for (const Case& c : cases) {
    EXPECT_EQ(colour_wanted(c.config, c.no_capture, c.terminal, c.no_color), c.wanted)
        << static_cast<int>(c.config) << " " << c.no_capture << " " << c.terminal << " "
        << c.no_color;
  }
}

}  // namespace
}  // namespace runner
