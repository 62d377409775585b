// What a failure adds below its specified text, end to end: the line
// difference of standard output and the context of an exit-code mismatch
// or of a golden exit-code file that is not a number. The specified lines
// always come first, byte for byte.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bless_sandbox.h"

namespace bless {
namespace {

using ::testing::HasSubstr;

// The fake's flood: byte i of standard output is 'a' + i % 26, of standard
// error 'A' + i % 26, 2 MiB each.
std::string flood(char base) {
  std::string bytes(2 * 1024 * 1024, '\0');
  // The last index, 2097151, leaves 17 when divided by 26, so flood('a') ends in "qr", bytes 113
  // and 114.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(base + i % 26);
  return bytes;
}

// One failing run: the suite's test to select, the variables that make the fake misbehave, and the
// golden files to replace on top of the defaults. An empty golden list means that the defaults
// apply.
struct DetailCase {
  const char* label;
  const char* test;
  Env tool;
  std::vector<std::pair<std::string, std::string>> golden;
  std::string message;  // the whole failure message
};

// In the expected messages "left" and the "+" lines are what the run produced, "right" and the "-"
// lines what the golden file holds. Bytes are listed in decimal: "a\nB\n" is [97, 10, 66, 10].
std::vector<DetailCase> detail_cases() {
  const std::string diff_head =
      "--- tests/golden/vesk/list_empty.stdout\n+++ standard output of the run\n";
  const std::string stdout_equality = "assertion `left == right` failed\n  left: ";
  // With the flood, standard error still ends in the fake's usual "No vesks.\n", 10 bytes after
  // the 2097152, which makes 2097162. The last 4096 bytes are therefore 4086 of the flood plus
  // those 10. Standard output has nothing after its flood, so its tail is a full 4096.
  const std::string flood_tail = flood('A').substr(2 * 1024 * 1024 - 4086);
  // Messages about an exit-code file name it by its path under kGoldenDir, while the difference
  // header above uses the path relative to the project.
  const std::string exitcode_path = (kGoldenDir / "stop_all.exitcode").string();
  return {
      {"changed line",
       "golden_list_empty",
       {{"FAKE_VESK_LIST_STDOUT", "a\nB\n"}},
       {{"list_empty.stdout", "a\nb\n"}},
       stdout_equality + "[97, 10, 66, 10]\n right: [97, 10, 98, 10]\n" + diff_head +
           "@@ -1,2 +1,2 @@\n a\n-b\n+B"},
      {"missing final line feed",
       "golden_list_empty",
       {{"FAKE_VESK_LIST_STDOUT", "a"}},
       {{"list_empty.stdout", "a\n"}},
       stdout_equality + "[97]\n right: [97, 10]\n" + diff_head +
           "@@ -1 +1 @@\n-a\n+a\n\\ no line feed at end"},
      {"CRLF against LF",
       "golden_list_empty",
       {{"FAKE_VESK_LIST_STDOUT", "a\r\n"}},
       {{"list_empty.stdout", "a\n"}},
       stdout_equality + "[97, 13, 10]\n right: [97, 10]\n" + diff_head + "@@ -1 +1 @@\n-a\n+a\\r"},
      {"empty golden file",
       "golden_list_empty",
       {{"FAKE_VESK_LIST_STDOUT", "x\n"}},
       {},
       stdout_equality + "[120, 10]\n right: []\n" + diff_head + "@@ -0,0 +1 @@\n+x"},
      {"invalid UTF-8",
       "golden_list_empty",
       {{"FAKE_VESK_LIST_STDOUT", "a\xFF\n"}},
       {{"list_empty.stdout", "a\n"}},
       stdout_equality + "[97, 255, 10]\n right: [97, 10]\n" +
           "no line difference: the produced output is not valid UTF-8; first difference at "
           "byte 1: golden \"\\n\", produced \"\\xFF\\n\""},
      {"exit code: both streams shown",
       "golden_stop_all",
       {{"FAKE_VESK_STOP_EXIT", "1"},
        {"FAKE_VESK_STOP_STDERR", "vesk: File name too long\n"},
        {"FAKE_VESK_STOP_STDOUT", "partial"}},
       {},
       "assertion `left == right` failed: exit code mismatch for stop_all\n  left: 1\n right: 0\n"
       "standard error of the run (25 bytes):\n  | vesk: File name too long\n"
       "standard output of the run (7 bytes):\n  | partial"},
      {"exit code: 2 MiB on each stream, cut to their ends",
       "golden_list_empty",
       {{"FAKE_VESK_LIST_EXIT", "3"}, {"FAKE_VESK_LIST_ACTION", "flood"}},
       {},
       "assertion `left == right` failed: exit code mismatch for list_empty\n  left: 3\n right: 0\n"
       "standard error of the run (2097162 bytes, the last 4096 shown):\n  | " +
           flood_tail +
           "No vesks.\n"
           "standard output of the run (2097152 bytes, the last 4096 shown):\n  | " +
           flood('a').substr(2 * 1024 * 1024 - 4096)},
      {"empty exit-code file",
       "golden_stop_all",
       {},
       {{"stop_all.exitcode", ""}},
       "called `Result::unwrap()` on an `Err` value: ParseIntError { kind: Empty }\n"
       "golden file " +
           exitcode_path + " is empty"},
      {"exit-code file with a byte-order mark",
       "golden_stop_all",
       {},
       {{"stop_all.exitcode",
         "\xEF\xBB\xBF"
         "0\n"}},
       "called `Result::unwrap()` on an `Err` value: ParseIntError { kind: InvalidDigit }\n"
       "golden file " +
           exitcode_path + " holds 5 bytes: \"\\xEF\\xBB\\xBF0\\n\""},
  };
}

// Runs the suite once per case and looks for the whole message between the header's colon and the
// "note: " line, so extra or missing text at either end fails the case too.
TEST_F(BlessSandboxTest, FailuresSayWhyBelowTheSpecifiedText) {
  for (const auto& c : detail_cases()) {
    SCOPED_TRACE(c.label);
    // The cases share one golden directory. Without this reset, the "a\n" that an earlier case
    // puts in list_empty.stdout would still be there for the "empty golden file" case, which
    // expects "right: []".
    write_default_golden_files();
    for (const auto& [name, content] : c.golden) golden(name, content);
    // --exact selects the test by its full name, so a test whose name merely contains it does not
    // run and add its own output.
    const SuiteRun run = run_suite({c.test, "--exact"}, c.tool);
    EXPECT_EQ(run.exit_code, 101);
    // The message follows the header line and ends the hook's text.
    EXPECT_TRUE(contains(run.out, ":\n" + c.message + "\nnote: ")) << run.out.substr(0, 3000);
  }
}

// Above 1 MiB the line difference gives way to a single line with the first differing byte. The
// default golden output is empty, so the two part at byte 0: the golden side is already at its end
// and the produced side shows its first 16 bytes.
TEST_F(BlessSandboxTest, TwoMebibytesOfOutputGetOneLineInsteadOfADifference) {
  // The fake's exit code stays as the golden file has it. A mismatch there would be reported in
  // place of the output comparison, as in the flood case of the table above.
  const SuiteRun run = run_suite({"golden_list_empty"}, {{"FAKE_VESK_LIST_ACTION", "flood"}});
  EXPECT_EQ(run.exit_code, 101);
  // The byte list (over 8 MB) stays as specified; one line follows it.
  EXPECT_TRUE(contains(run.out,
                       ", 113, 114]\n right: []\nno line difference: the produced "
                       "output is 2097152 bytes, more than 1 MiB; first difference at "
                       "byte 0: golden (end), produced \"abcdefghijklmnop\"\nnote: "));
}

TEST_F(BlessSandboxTest, TheDifferenceReachesTheMachineReadableReports) {
  const SuiteRun run =
      run_suite({"golden_list_empty", "-Z", "unstable-options", "--format", "json"},
                {{"TEST_RUNNER_EXPERIMENTAL", "1"}, {"FAKE_VESK_LIST_STDOUT", "x\n"}});
  EXPECT_EQ(run.exit_code, 101);
  // JSON escapes line feeds inside strings, so the report holds a backslash and an "n" where the
  // plain message has a line break; hence the doubled backslashes here.
  EXPECT_THAT(run.out, HasSubstr("right: []\\n--- tests/golden/vesk/list_empty.stdout\\n+++ "
                                 "standard output of the run\\n@@ -0,0 +1 @@\\n+x\\n"));
}

}  // namespace
}  // namespace bless
