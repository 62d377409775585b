/*
 * Checks the golden comparisons of a run by writing small golden files, passing in hand-made run
 * outputs and looking at the failure texts or the rewritten files. No program is started. Many
 * tests go through check_all, which stops at the first of the three checks that fails, so a case
 * meant for a later check must satisfy the earlier ones. An environment variable chooses between
 * comparing and blessing, and scoped objects set or clear it for as long as a test needs.
 */
#include "golden_runner/golden/run_checks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "golden_runner/platform/path_text.h"
#include "golden_runner/platform/scratch_file.h"
#include "golden_runner/runner/difference.h"
#include "golden_runner/runner/test.h"
#include "test_support/golden_files_fixture.h"
#include "test_support/scoped_environment.h"

namespace golden {
namespace {

namespace fs = std::filesystem;
using runner::test_support::ScopedEnvironment;

// Passed to the fixture as the bless variable: unset, the checks compare; set to 1, they rewrite.
// The message for a missing golden file quotes the name.
constexpr const char* kBless = "GOLDEN_CHECKS_TEST_BLESS";

class GoldenChecksTest : public test_support::GoldenFilesFixture {
 protected:
  GoldenChecksTest() : GoldenFilesFixture(kBless) {}

  // Runs the three checks of case "x" in order; the message of the failure
  // they raise, if any. A failure must name the line that called the check.
  std::optional<std::string> check_all(const platform::RunOutput& output) {
    // Taken once and handed to all three checks, so one line is expected whichever of them fails.
    const auto where = std::source_location::current();
    try {
      check_exit_code(files_, output, "x", where);
      check_stdout(files_, output, "x", where);
      check_stderr(files_, output, "x", where);
    } catch (const runner::Failure& failure) {
      // An EXPECT rather than an ASSERT, since ASSERT returns without a value and cannot be used
      // in a function that returns one.
      EXPECT_EQ(failure.where().line(), where.line());
      return failure.message();
    }
    return std::nullopt;
  }
};

// Both streams are held in memory here, so the checks take the path for held bytes; kept_output
// below covers the scratch file.
platform::RunOutput run_output(std::int32_t code, std::string out, std::string err) {
  platform::RunOutput output;
  output.exit_code = code;
  output.stdout_bytes = std::move(out);
  output.stderr_bytes = std::move(err);
  return output;
}

TEST_F(GoldenChecksTest, PassOrFailWithTheSpecifiedTextFirstAndTheDetailBelow) {
  const ScopedEnvironment no_bless(kBless, std::nullopt);
  files_.failure_form = FailureForm::byte_lists;
  // The blank before the code is deliberate input: the golden text is parsed, not compared byte
  // for byte, so it still reads as 0.
  write("x.exitcode", " 0\n");
  write("x.stdout", "one\ntwo\n");
  write("x.stderr", "warned\n");
  // In the exit code case standard error differs as well, but the exit code is checked first, so
  // "oops" appears only as context. The standard error case differs by just the final line feed,
  // byte 10, which the difference has to point out because both lines look alike.
  const struct {
    const char* what;
    platform::RunOutput output;
    std::optional<std::string> message;
  } cases[] = {
      {"all match", run_output(0, "one\ntwo\n", "warned\n"), std::nullopt},
      {"exit code", run_output(3, "one\ntwo\n", "oops\n"),
       "assertion `left == right` failed: exit code mismatch for x\n  left: 3\n right: 0\n"
       "standard error of the run (5 bytes):\n  | oops\n"
       "standard output of the run (8 bytes):\n  | one\n  | two"},
      {"standard output", run_output(0, "one\nTWO\n", "warned\n"),
       "assertion `left == right` failed\n  left: [111, 110, 101, 10, 84, 87, 79, 10]\n"
       " right: [111, 110, 101, 10, 116, 119, 111, 10]\n"
       "--- g/x.stdout\n+++ standard output of the run\n@@ -1,2 +1,2 @@\n one\n-two\n+TWO"},
      {"standard error", run_output(0, "one\ntwo\n", "warned"),
       "assertion `left == right` failed\n  left: [119, 97, 114, 110, 101, 100]\n"
       " right: [119, 97, 114, 110, 101, 100, 10]\n"
       "--- g/x.stderr\n+++ standard error of the run\n@@ -1 +1 @@\n-warned\n+warned\n"
       "\\ no line feed at end"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_all(c.output), c.message) << c.what;
  }

  // The exit code still matches, so the run reaches the missing file. Only the start of the
  // message is compared, since the system's own error text follows.
  fs::remove(files_.path("x.stdout"));
  const auto missing = check_all(run_output(0, "", ""));
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(
      missing->rfind("Failed to read " + platform::path_text(files_.path("x.stdout")) + ": ", 0),
      0u)
      << *missing;
}

// The readable form: the golden file and the line difference first, byte
// values only for a side that is not text, and then only its ends.
TEST_F(GoldenChecksTest, ReadableFailuresNameTheFileAndShowOnlyTheDifference) {
  const ScopedEnvironment no_bless(kBless, std::nullopt);
  write("x.exitcode", "0\n");
  std::string golden;
  for (int line = 0; line < 100; ++line) golden += fmt::format("line {} of the listing\n", line);
  ASSERT_GT(golden.size(), 2000u);
  std::string produced = golden;
  produced.replace(produced.find("line 50 "), 4, "LINE");
  write("x.stdout", golden);
  write("x.stderr", "");

  const auto changed = check_all(run_output(0, produced, ""));
  ASSERT_TRUE(changed.has_value());
  EXPECT_TRUE(
      changed->starts_with("standard output differs from g/x.stdout\n"
                           "--- g/x.stdout (golden)\n+++ standard output (produced)\n"
                           "@@ -48,7 +48,7 @@\n"))
      << *changed;
  EXPECT_NE(changed->find("\n-line 50 of the listing\n+LINE 50 of the listing\n"),
            std::string::npos);
  EXPECT_LT(changed->size(), 400u) << *changed;

  std::string binary(100, '\x01');
  // One 0xFF byte makes the whole side invalid UTF-8, which is what switches the failure to byte
  // values.
  binary[0] = '\xFF';
  const auto not_text = check_all(run_output(0, golden, binary));
  ASSERT_TRUE(not_text.has_value());
  EXPECT_TRUE(not_text->starts_with("standard error differs from g/x.stderr\n")) << *not_text;
  // Sixteen bytes show at each end, so 100 - 2 * 16 = 68 are counted in the middle. The first
  // reads 255, not -1: bytes are listed as unsigned. An empty side is an empty list.
  EXPECT_NE(not_text->find("\nproduced (100 bytes): [255, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, "
                           "1, 1, <68 more>, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1]\n"
                           "  golden (0 bytes): []"),
            std::string::npos)
      << *not_text;

  const auto exit_code = check_all(run_output(4, golden, ""));
  ASSERT_TRUE(exit_code.has_value());
  EXPECT_TRUE(exit_code->starts_with(
      "exit code differs from g/x.exitcode\nproduced: 4\n  golden: 0\nstandard error of the run"))
      << *exit_code;

  fs::remove(files_.path("x.stdout"));
  // The hint is the end of the message, after the system's error text, so only the ending is
  // compared.
  const auto missing = check_all(run_output(0, "", ""));
  ASSERT_TRUE(missing.has_value());
  EXPECT_TRUE(missing->ends_with("\nthe golden file g/x.stdout does not exist yet: run with " +
                                 std::string(kBless) + "=1 to write it from what the run produced"))
      << *missing;
}

// Makes an output whose standard output lives in a scratch file, which is written and finished
// before the output takes ownership of it. If opening fails, the && chain stops before value() is
// used, the expectation reports it, and the output has no file.
platform::RunOutput kept_output(std::int32_t code, std::string_view out) {
  platform::RunOutput output;
  output.exit_code = code;
  auto file = platform::ScratchBytes::open();
  EXPECT_TRUE(file.ok() && file.value()->append(out).ok() && file.value()->finish().ok());
  if (file.ok()) output.stdout_file = std::move(file).value();
  return output;
}

// A stream too large for a line difference waits in a scratch file: it is
// compared, failed and blessed from there with the very texts and files of
// the same stream held, and its failure's byte list is never held.
TEST_F(GoldenChecksTest, AStreamKeptInAScratchFileFailsPassesAndBlessesAsItWouldHeld) {
  std::string produced;
  // Grows until the text is just over the limit; at or below it, check_stream would load the file
  // and take the held path instead.
  for (int line = 0; produced.size() <= runner::kDifferenceSizeLimit; ++line) {
    produced += fmt::format("line {} of a long listing\n", line);
  }
  std::string changed_inside = produced;
  // No line contains '#', so exactly one byte differs while the size stays equal: a comparison by
  // size alone would wrongly pass.
  changed_inside[produced.size() / 2] = '#';
  write("x.stderr", "");
  {
    const ScopedEnvironment no_bless(kBless, std::nullopt);
    for (const FailureForm form : {FailureForm::byte_lists, FailureForm::readable}) {
      files_.failure_form = form;
      // The four golden texts are a short one, one of equal size with a changed byte, a prefix of
      // the produced text and the text itself. The prefix catches a comparison that stops where
      // the golden file ends.
      for (const std::string& golden :
           {std::string("short\n"), changed_inside, produced.substr(0, 100), produced}) {
        write("x.stdout", golden);
        // With code 3 the exit code check fails first, so its output excerpt is also compared
        // between the held and the kept stream.
        for (const std::int32_t code : {0, 3}) {
          write("x.exitcode", "0\n");
          const auto held = check_all(run_output(code, produced, ""));
          const auto kept = check_all(kept_output(code, produced));
          EXPECT_EQ(held.has_value(), golden != produced || code != 0);
          // Compared inside EXPECT_TRUE because EXPECT_EQ would print both long texts on failure;
          // the message shows at most 300 bytes.
          EXPECT_TRUE(held == kept)
              << "golden of " << golden.size() << " bytes, exit code " << code << ":\n"
              << kept.value_or("(passed)").substr(0, 300);
        }
      }
    }
    write("x.stdout", "short\n");
    files_.failure_form = FailureForm::byte_lists;
    try {
      check_stdout(files_, kept_output(0, produced), "x");
      // ADD_FAILURE records the failure without throwing, so the catch below does not swallow it.
      ADD_FAILURE() << "no failure";
    } catch (const runner::Failure& failure) {
      // Equal texts cannot show how a text is stored, so the failure is asked directly.
      EXPECT_FALSE(failure.text().is_held());
    }
  }
  // The golden file still holds "short\n" from the block above, so finding the produced text
  // afterwards proves that bless copied it from the scratch file.
  const ScopedEnvironment bless(kBless, "1");
  write("x.exitcode", "0\n");
  EXPECT_EQ(check_all(kept_output(0, produced)), std::nullopt);
  EXPECT_TRUE(read("x.stdout") == produced);
}

// The result file's message is the line that names the check, also where
// the byte-list form's first line does not.
TEST_F(GoldenChecksTest, AStreamFailureCarriesTheLineThatNamesTheCheck) {
  const ScopedEnvironment no_bless(kBless, std::nullopt);
  write("x.stdout", "a\n");
  for (const FailureForm form : {FailureForm::readable, FailureForm::byte_lists}) {
    files_.failure_form = form;
    try {
      // Called directly rather than through check_all, which passes on the message and not the
      // summary.
      check_stdout(files_, run_output(0, "b\n", ""), "x");
      ADD_FAILURE() << "no failure";
    } catch (const runner::Failure& failure) {
      EXPECT_EQ(failure.summary(), "standard output differs from g/x.stdout");
    }
  }
}

// With wildcards and redactions, what the run printed that changes from run
// to run matches, and bless keeps the golden lines that stand for it.
TEST_F(GoldenChecksTest, RedactedOutputMatchesWildcardsAndBlessKeepsThem) {
  Comparison comparison;
  comparison.wildcards = true;
  // Redaction comes before matching: "wrote /tmp/run42/out at 12:30" turns into "wrote [TMP]/out
  // at [TIME]", which the golden line then equals literally.
  comparison.redactions.add("[TMP]", "/tmp/run42").add_pattern("[TIME]", "[0-9]+:[0-9]+");
  const std::string golden = "wrote [TMP]/out at [TIME]\ntook [..] ms\n...\ndone\n";
  write("x.stdout", golden);
  const auto output = [](std::string out) { return run_output(0, std::move(out), ""); };
  {
    const ScopedEnvironment no_bless(kBless, std::nullopt);
    // "[..]" takes the 7 within its line, and "..." takes the two whole lines a and b.
    EXPECT_NO_THROW(check_stdout(files_,
                                 output("wrote /tmp/run42/out at 12:30\ntook 7 ms\n"
                                        "a\nb\ndone\n"),
                                 "x", comparison));
    // The golden "took [..] ms" line has no counterpart here; "[..]" stands for text within a
    // line, not for a missing line.
    EXPECT_THROW(
        check_stdout(files_, output("wrote /tmp/run42/out at 12:30\ndone\n"), "x", comparison),
        runner::Failure);
  }
  const ScopedEnvironment bless(kBless, "1");
  // Time, duration and the extra line all differ from the first run but match the golden text, so
  // bless has to leave it byte for byte.
  check_stdout(files_, output("wrote /tmp/run42/out at 09:15\ntook 8 ms\nc\ndone\n"), "x",
               comparison);
  EXPECT_EQ(read("x.stdout"), golden);
  // Only the first line really changed, and it is written in redacted form. "..." matches no line
  // at all this time and is kept all the same.
  check_stdout(files_, output("wrote /tmp/run42/new at 09:15\ntook 8 ms\ndone\n"), "x", comparison);
  EXPECT_EQ(read("x.stdout"), "wrote [TMP]/new at [TIME]\ntook [..] ms\n...\ndone\n");
}

TEST_F(GoldenChecksTest, StandardErrorChecksQuoteTheWholeText) {
  EXPECT_NO_THROW(check_stderr_contains("error: no such id\n", "no such id", "x"));
  try {
    // The two checks differ only in the verb they put into the message, "contain" or "mention".
    check_stderr_mentions("usage: tool\n", "foobar", "x");
    ADD_FAILURE() << "no failure";
  } catch (const runner::Failure& failure) {
    EXPECT_EQ(failure.message(), "x stderr should mention 'foobar', got: usage: tool\n");
  }
  platform::RunOutput output;
  // 0xFF can never occur in UTF-8, so it decodes to the replacement character U+FFFD, the bytes EF
  // BF BD, and the text around it stays.
  output.stderr_bytes = "bad \xFF byte";
  EXPECT_EQ(decoded_stderr(output), "bad \xEF\xBF\xBD byte");
}

// Bytes that would hide in a message read as escapes, in the check's text
// and in the excerpt of a failed exit code alike; line ends stay.
TEST_F(GoldenChecksTest, StandardErrorInMessagesShowsWhatWouldHide) {
  using namespace std::string_literals;
  // The s suffix keeps the NULs; a plain literal would end at the first one. A carriage return
  // before a line feed is part of a line end and stays, while the lone one in "10%\rdone" is
  // escaped, as is the escape byte. A tab stays too.
  const struct {
    std::string stderr_text;
    std::string shown;
  } cases[] = {
      {"N\0o\0 \0v\0"s, "N\\x00o\\x00 \\x00v\\x00"},  // UTF-16LE text
      {"first\r\nsecond\n", "first\r\nsecond\n"},
      {"10%\rdone\x1B[2K", "10%\\rdone\\x1B[2K"},
      {"tab\there", "tab\there"},
  };
  for (const auto& c : cases) {
    try {
      // The marker occurs in none of the texts, so each call has to fail and quote its text.
      check_stderr_contains(c.stderr_text, "No vesks.", "x");
      ADD_FAILURE() << "no failure";
    } catch (const runner::Failure& failure) {
      EXPECT_EQ(failure.message(), "x stderr should contain 'No vesks.', got: " + c.shown);
    }
  }
  const ScopedEnvironment no_bless(kBless, std::nullopt);
  write("x.exitcode", "0\n");
  // Code 3 against the golden 0 fails at once, which brings standard error into the message as an
  // excerpt.
  const auto excerpt = check_all(run_output(3, "", "N\0o\0"s));
  ASSERT_TRUE(excerpt.has_value());
  EXPECT_NE(excerpt->find("  | N\\x00o\\x00\n"), std::string::npos) << *excerpt;
}

// Bless rewrites what differs, leaves what matches byte for byte (a code
// written differently still matches), and makes what is missing.
TEST_F(GoldenChecksTest, BlessWritesOnlyTheFilesThatDiffer) {
  const ScopedEnvironment bless(kBless, "1");
  // "+0 \r\n" parses as 0 and so must survive the bless unchanged. No x.stderr is written, so that
  // file has to be created.
  write("x.exitcode", "+0 \r\n");
  write("x.stdout", "old\n");
  EXPECT_EQ(check_all(run_output(0, "new\n", "said\n")), std::nullopt);
  const std::map<std::string, std::optional<std::string>> expected = {
      {"x.exitcode", "+0 \r\n"}, {"x.stdout", "new\n"}, {"x.stderr", "said\n"}};
  for (const auto& [name, content] : expected) EXPECT_EQ(read(name), content) << name;

  // Now the code itself differs, so the file is rewritten in the plain form, digits and a line
  // feed, and the old sign and blank are gone.
  EXPECT_EQ(check_all(run_output(7, "new\n", "said\n")), std::nullopt);
  EXPECT_EQ(read("x.exitcode"), "7\n");
}

// A run that ended without an exit code of the tool's own (a signal here,
// a crash status on Windows) is never blessed; everything the tool exits
// with is.
TEST_F(GoldenChecksTest, BlessRefusesARunWithoutAnExitCodeAndKeepsTheGoldenFiles) {
  const ScopedEnvironment bless(kBless, "1");
#ifdef _WIN32
  // The status read as a signed 32-bit number: 3221225477 - 4294967296 = -1073741819.
  const std::int32_t crash = -1073741819;  // 0xC0000005
  const std::int32_t own_negative = -1;
#else
  // Here -1 is the value that marks a run ended by a signal; -2 shows that not every negative code
  // is refused.
  const std::int32_t crash = -1;
  const std::int32_t own_negative = -2;
#endif
  write("x.exitcode", "0\n");
  write("x.stdout", "old\n");
  // The exit code check refuses first and throws, so the run ends there and both golden files must
  // keep their old bytes.
  const auto message = check_all(run_output(crash, "half", ""));
  ASSERT_TRUE(message.has_value());
  EXPECT_EQ(message->rfind("Not blessing " + files_.display("x.exitcode") +
                               ": the tool ended without an exit code (killed by a signal or "
                               "crashed); the golden file is kept\n",
                           0),
            0)
      << *message;
  EXPECT_EQ(read("x.exitcode"), "0\n");
  EXPECT_EQ(read("x.stdout"), "old\n");

  // The outputs are hand-made and did not go through run_tool, so the crash above is not noted as
  // an earlier run and does not block this bless.
  EXPECT_EQ(check_all(run_output(own_negative, "half", "")), std::nullopt);
  EXPECT_EQ(read("x.exitcode"), std::to_string(own_negative) + "\n");
}

}  // namespace
}  // namespace golden
