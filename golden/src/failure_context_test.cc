/*
 * Pins the exact wording of the failure contexts, with streams set directly as bytes in a
 * RunOutput and golden content passed in as text, so no run or file is needed.
 */
#include "golden_runner/golden/failure_context.h"

#include <gtest/gtest.h>

#include <string>

namespace golden {
namespace {

TEST(RunOutputContext, LabelsBothStreamsAndIndentsTheirLines) {
  platform::RunOutput output;
  output.stderr_bytes = "vesk: File name too long\nsecond\xFF";
  // The byte 0xFF is not valid UTF-8 and comes out as the three-byte replacement character, yet
  // the label counts the 32 bytes produced.
  EXPECT_EQ(run_output_context(output),
            "standard error of the run (32 bytes):\n"
            "  | vesk: File name too long\n"
            "  | second\xEF\xBF\xBD\n"
            "standard output of the run: empty");
}

TEST(RunOutputContext, KeepsTheLastFourKiBAndNeverSplitsACharacter) {
  platform::RunOutput output;
  // "é" is two bytes; the cut at 4096 from the end falls inside the one
  // that begins 4097 bytes from the end.
  output.stdout_bytes = std::string(1024 * 1024, 'x') + "\xC3\xA9" + std::string(4095, 'y');
  // The stream has 1048576 + 2 + 4095 = 1052673 bytes, so the read starts at 1048577, the second
  // byte of "é". That byte is skipped, which leaves 4095.
  const std::string context = run_output_context(output);
  EXPECT_EQ(context,
            "standard error of the run: empty\n"
            "standard output of the run (1052673 bytes, the last 4095 shown):\n  | " +
                std::string(4095, 'y'));
}

TEST(GoldenFileContext, NamesThePathAndShowsEveryByte) {
  EXPECT_EQ(golden_file_context("g/setup.exitcode", ""), "golden file g/setup.exitcode is empty");
  // The literal is split because a hex escape would otherwise take the following 0 as another of
  // its digits.
  EXPECT_EQ(golden_file_context("g/setup.exitcode",
                                "\xEF\xBB\xBF"
                                "0\r\n"),
            "golden file g/setup.exitcode holds 6 bytes: \"\\xEF\\xBB\\xBF0\\r\\n\"");
  EXPECT_EQ(golden_file_context("g/x", std::string(100, '7')),
            "golden file g/x holds 100 bytes, beginning with \"" + std::string(64, '7') + "\"");
}

}  // namespace
}  // namespace golden
