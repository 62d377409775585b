/*
 * Runs small helper programs through Command and compares what comes back with exact bytes and
 * codes, so that starting a child on Windows is judged by what the child saw and wrote. The cases
 * cover the exit status, argument quoting, both output streams, paths past MAX_PATH, refused or
 * missing programs, and the environment. The tests share no state. Those that expect a started
 * child go through run_ok, while those that examine an error call run and look into its Result.
 */
#include <windows.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "golden_runner/platform/path_text.h"
#include "golden_runner/platform/process.h"
#include "golden_runner/platform/temp_dir.h"
#include "test_support/child_helpers.h"
#include "test_support/past_max_path.h"

namespace platform {
namespace {

using test_support::helper;
using test_support::run_ok;

TEST(RunOnWindows, ReadsTheExitStatusAsSigned32Bits) {
  // The status keeps all 32 bits and is read as signed: 3221225477 is above 2147483647, so it
  // becomes 3221225477 - 4294967296 = -1073741819. 255 staying 255 shows that it is not read as a
  // signed byte.
  const struct {
    const char* status;
    std::int32_t exit_code;
  } cases[] = {{"0", 0}, {"3", 3}, {"255", 255}, {"3221225477", -1073741819}};
  for (const auto& c : cases) {
    EXPECT_EQ(run_ok(Command(helper("child_exit")).arg(c.status)).exit_code, c.exit_code)
        << c.status;
  }
}

TEST(RunOnWindows, ArgumentsSurviveTheCommandLineExactly) {
  // Windows passes a child one command-line string, so the arguments must be quoted and split
  // again without loss. A backslash is special there only in a run that ends at a quote, hence the
  // ones before a quote and at the end of an argument with blanks. The last literal is split
  // because the hex escape would otherwise take the "e" as another digit.
  const std::vector<std::string> args = {"plain",
                                         "",
                                         "two words",
                                         "tab\there",
                                         "\"quoted\"",
                                         "in\"side",
                                         "trailing\\",
                                         "trailing two\\\\",
                                         "back\\\"slash quote",
                                         "C:\\dir with blank\\",
                                         "\\\\server\\share",
                                         "new\nline",
                                         "gr\xC3\xBC\xC3\x9F"
                                         "e"};
  Command command(helper("child_args"));
  std::string expected;
  for (const std::string& arg : args) {
    command.arg(arg);
    expected += arg;
    // The NUL after each argument keeps the boundaries visible: the empty argument shows as a lone
    // NUL, and one argument split in two would show as an extra NUL.
    expected += '\0';
  }
  EXPECT_EQ(run_ok(command).stdout_bytes, expected);
}

TEST(RunOnWindows, DrainsBothStreamsBeyondAPipesCapacity) {
  // One MiB on each stream, so a runner that emptied one pipe to its end before touching the other
  // could leave the child blocked on the full one.
  constexpr std::size_t size = 1 << 20;
  const RunOutput output = run_ok(Command(helper("child_flood")).arg(std::to_string(size)));
  EXPECT_EQ(output.exit_code, 0);
  ASSERT_EQ(output.stdout_bytes.size(), size);
  ASSERT_EQ(output.stderr_bytes.size(), size);
  // The two moduli differ so that swapped streams show up: byte 4093 is 77 on standard output and
  // 237 on standard error. The cast matters because a plain char may be negative from 128 up.
  for (std::size_t i = 0; i < size; i += 4093) {
    EXPECT_EQ(static_cast<unsigned char>(output.stdout_bytes[i]), i % 251);
    EXPECT_EQ(static_cast<unsigned char>(output.stderr_bytes[i]), i % 241);
  }
}

TEST(RunOnWindows, WaitsForABackgroundProcessThatHoldsTheStreams) {
  // The run lasts until the streams end, not just until the started program exits. Returning at
  // the exit could cut off what the background process still has to write.
  const RunOutput output = run_ok(Command(helper("child_background")));
  EXPECT_EQ(output.stdout_bytes, "started\nfinished\n");
  EXPECT_EQ(output.stderr_bytes, "background done\n");
}

// Past MAX_PATH, the program by its short name and the directory as given.
TEST(RunOnWindows, StartsAProgramPastMaxPathInADirectoryPastIt) {
  Result<TempDir> scratch = TempDir::create();
  ASSERT_TRUE(scratch.ok()) << scratch.error().debug();
  const std::filesystem::path deep =
      test_support::make_directory_past_max_path(scratch.value().path());
  const std::filesystem::path program = deep / L"child_cwd.exe";
  std::filesystem::copy_file(path_from_text(helper("child_cwd") + ".exe"), program);
  // Checks the premise of the test: a shorter path would pass without touching the limit.
  ASSERT_GT(program.native().size(), std::size_t{MAX_PATH});

  const RunOutput output = run_ok(Command(path_text(program)).current_dir(path_text(deep)));
  // Compares the directories themselves, since the child may spell the same one differently.
  EXPECT_TRUE(std::filesystem::equivalent(path_from_text(output.stdout_bytes), deep))
      << output.stdout_bytes;
}

TEST(RunOnWindows, AMissingProgramIsNotFound) {
  // One is a path and the other a bare name, so the direct lookup and the search on PATH must both
  // end in the same kind and system code.
  for (const std::string& program : {helper("no_such_program"), std::string("no_such_program")}) {
    const Result<RunOutput> result = run(Command(program));
    ASSERT_FALSE(result.ok()) << program;
    EXPECT_EQ(result.error().kind(), ErrorKind::NotFound) << program;
    EXPECT_EQ(result.error().os_code(), ERROR_FILE_NOT_FOUND) << program;
  }
}

TEST(RunOnWindows, NulBytesAreInvalidInput) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes behind the NUL. A plain literal would end at it, and the command
  // would hold no NUL to refuse.
  const Command commands[] = {Command("child\0args"s), Command(helper("child_args")).arg("a\0b"s),
                              Command(helper("child_env")).set_env("KEY", "a\0b"s)};
  for (const Command& command : commands) {
    const Result<RunOutput> result = run(command);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), ErrorKind::InvalidInput);
  }
}

TEST(RunOnWindows, AppliesEnvironmentSettingsInOrder) {
  const RunOutput output = run_ok(Command(helper("child_env"))
                                      .arg("GOLDEN_A")
                                      .arg("GOLDEN_B")
                                      .set_env("GOLDEN_A", "first")
                                      .set_env("GOLDEN_B", "b")
                                      .set_env("golden_a", "second"));
  using namespace std::string_literals;
  EXPECT_EQ(output.stdout_bytes, "GOLDEN_A=second\0GOLDEN_B=b\0"s);
}

// Removals follow the same rule: a name in other letters is the same name.
TEST(RunOnWindows, RemovesEnvironmentVariablesWithoutRegardToCase) {
  // PATH is inherited and GOLDEN_A is set on the command itself, so this covers both places a
  // removal has to reach.
  const RunOutput output = run_ok(Command(helper("child_env"))
                                      .arg("PATH")
                                      .arg("GOLDEN_A")
                                      .set_env("GOLDEN_A", "set")
                                      .remove_env("path")
                                      .remove_env("golden_a"));
  using namespace std::string_literals;
  EXPECT_EQ(output.stdout_bytes, "PATH unset\0GOLDEN_A unset\0"s);
}

// A child started on another thread while this run's child holds its pipes
// must not inherit them: it would keep this run's streams open while it
// lives, and this run would wait for it.
TEST(RunOnWindows, AChildStartedAtTheSameMomentDoesNotHoldThisRunsPipes) {
  std::thread other([] {
    for (int i = 0; i < 5; ++i) run_ok(Command(helper("child_exit")).arg("0"));
  });
  // A mismatch here must not leave the test early: destroying a thread that has not been joined
  // ends the whole process.
  for (int i = 0; i < 5; ++i) {
    const RunOutput output = run_ok(Command(helper("child_background")));
    EXPECT_EQ(output.stdout_bytes, "started\nfinished\n");
  }
  other.join();
}

}  // namespace
}  // namespace platform
