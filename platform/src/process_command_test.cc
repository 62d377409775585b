// What a command gives its child beyond arguments: standard-input bytes, a
// working directory and an environment of its own, on every system.
#include "golden_runner/platform/process.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "golden_runner/platform/path_text.h"
#include "golden_runner/platform/temp_dir.h"
#include "test_support/child_helpers.h"
#include "test_support/under_wine.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using test_support::helper;
using test_support::run_ok;

// Letters that repeat every 26 bytes, so a lost or doubled piece shifts all that follows unless
// its length is a multiple of 26.
std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
  return bytes;
}

TEST(CommandInput, TheChildReadsTheBytesThenEndOfInput) {
  // The large one is beyond what a pipe holds in each direction at once:
  // writing it must not wait for the output to be drained, nor the reverse.
  const std::vector<std::string> inputs = {"", "one line\n", std::string("nul\0inside", 10),
                                           pattern(3 << 20)};
  for (const std::string& input : inputs) {
    const RunOutput output = run_ok(Command(helper("child_copy_input")).stdin_bytes(input));
    EXPECT_EQ(output.exit_code, 0);
    // Compared inside EXPECT_TRUE so that a mismatch prints the size and not megabytes of text.
    EXPECT_TRUE(output.stdout_bytes == input) << "input of " << input.size() << " bytes";
  }
}

TEST(CommandInput, AChildThatReadsNoneOfItEndsTheRunNormally) {
  // Four MiB do not fit in a pipe, so input is still unwritten when the child exits. The write
  // that fails then has to count as the end of the input, not as a failed run.
  const RunOutput output =
      run_ok(Command(helper("child_copy_input")).arg("none").stdin_bytes(pattern(4 << 20)));
  EXPECT_EQ(output.exit_code, 0);
  EXPECT_EQ(output.stdout_bytes, "");
}

// Byte i of a child_flood stream is i % modulo.
bool is_flood(std::string_view bytes, unsigned modulo) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) != i % modulo) return false;
  }
  return true;
}

TEST(CommandHeldOutput, AStreamPastTheLimitIsKeptWholeInAScratchFile) {
  constexpr std::size_t kLimit = 256 << 10;
  // The limit itself still counts as held: 262144 bytes stay in memory and 262145 go to a file.
  // The other sizes are an empty stream, one far below the limit and one twelve times as large.
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1000}, kLimit, kLimit + 1, std::size_t{3} << 20}) {
    RunOutput output =
        run_ok(Command(helper("child_flood")).arg(std::to_string(size)).hold_output_up_to(kLimit));
    EXPECT_EQ(output.exit_code, 0);
    const bool kept = size > kLimit;
    // The tuples hold copies, so output still has its files when hold_streams is called below.
    for (const auto& [stream, file, modulo] :
         {std::tuple{output.stdout_stream(), output.stdout_file, 251u},
          std::tuple{output.stderr_stream(), output.stderr_file, 241u}}) {
      // A stream is in exactly one of two forms, a file or held bytes, and whole() must give the
      // same content from either.
      EXPECT_EQ(file != nullptr, kept) << size << " bytes";
      EXPECT_EQ(stream.held().has_value(), !kept) << size << " bytes";
      auto whole = stream.whole();
      ASSERT_TRUE(whole.ok()) << whole.error().debug();
      EXPECT_EQ(whole.value().size(), size);
      EXPECT_TRUE(is_flood(whole.value(), modulo)) << size << " bytes";
    }
    // Held again, the output is what a run without a limit gives.
    ASSERT_TRUE(hold_streams(output).ok());
    EXPECT_EQ(output.stdout_file, nullptr);
    EXPECT_EQ(output.stderr_file, nullptr);
    EXPECT_EQ(output.stdout_bytes.size(), size);
    EXPECT_TRUE(is_flood(output.stdout_bytes, 251) && is_flood(output.stderr_bytes, 241));
  }
}

TEST(CommandWorkingDirectory, TheChildStartsThere) {
  auto made = TempDir::create();
  ASSERT_TRUE(made.ok()) << made.error().debug();
  const TempDir dir = std::move(made).value();
  const RunOutput output = run_ok(Command(helper("child_cwd")).current_dir(path_text(dir.path())));
  // Asks whether both paths lead to the same directory, because the child may report it with
  // symbolic links resolved or in another spelling.
  EXPECT_TRUE(fs::equivalent(path_from_text(output.stdout_bytes), dir.path()))
      << output.stdout_bytes;
}

TEST(CommandWorkingDirectory, ARelativeProgramPathIsFoundFromOursNotTheChilds) {
  std::error_code failed;
  // There may be no relative path at all, for instance between two drives on Windows. That shows
  // as an error or an empty path, and the test is then skipped.
  fs::path relative = fs::relative(path_from_text(helper("child_cwd")), fs::current_path(), failed);
  if (failed || relative.empty() || relative.is_absolute()) {
    GTEST_SKIP() << "the helpers have no relative path from this working directory";
  }
  // With a directory in it, so that it is not looked up on PATH.
  if (!relative.has_parent_path()) relative = fs::path(".") / relative;
  auto made = TempDir::create();
  ASSERT_TRUE(made.ok()) << made.error().debug();
  const TempDir dir = std::move(made).value();
  // The child starts in dir, from where the relative path would lead somewhere else, so the run
  // depends on program_for_start making it absolute first.
  const RunOutput output = run_ok(Command(path_text(relative)).current_dir(path_text(dir.path())));
  EXPECT_TRUE(fs::equivalent(path_from_text(output.stdout_bytes), dir.path()));
}

TEST(CommandWorkingDirectory, OneThatIsNoDirectoryIsRefusedNamingIt) {
  auto made = TempDir::create();
  ASSERT_TRUE(made.ok()) << made.error().debug();
  const TempDir dir = std::move(made).value();
  const std::string missing = path_text(dir.path() / "missing");
  const Result<RunOutput> result = run(Command(helper("child_cwd")).current_dir(missing));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind(), ErrorKind::NotFound);
  // The kind alone would also fit a missing program, so the text has to name the directory.
  EXPECT_NE(result.error().text().find(missing), std::string::npos) << result.error().text();
}

// child_env writes NAME=value or "NAME unset" for each name, NUL after each.
TEST(CommandEnvironment, StartsFromOursOrEmptyWithSettingsAndRemovals) {
  // The length counts the closing NUL, 14 characters and one more, since a plain literal would
  // lose it. The cases below do the same with 11.
  const std::string unset = std::string("GOLDEN_X unset\0", 15);
  // The expectations rely on this process having PATH set and GOLDEN_X unset. Each case differs
  // only in the calls made on the command, and the last two show that clearing drops earlier
  // settings but not later ones.
  const struct Case {
    const char* what;
    Command command;
    bool path_inherited;
    std::string golden_x;
  } cases[] = {
      {"inherited", Command(helper("child_env")), true, unset},
      {"removed", Command(helper("child_env")).remove_env("PATH"), false, unset},
      {"set", Command(helper("child_env")).set_env("GOLDEN_X", "1"), true,
       std::string("GOLDEN_X=1\0", 11)},
      {"set, then removed",
       Command(helper("child_env")).set_env("GOLDEN_X", "1").remove_env("GOLDEN_X"), true, unset},
      {"cleared, then set", Command(helper("child_env")).clear_env().set_env("GOLDEN_X", "2"),
       false, std::string("GOLDEN_X=2\0", 11)},
      {"set, then cleared", Command(helper("child_env")).set_env("GOLDEN_X", "3").clear_env(),
       false, unset},
  };
  for (const Case& c : cases) {
    // Copied because arg changes the command it is called on and the cases are const.
    Command command = c.command;
    const std::string output = run_ok(command.arg("PATH").arg("GOLDEN_X")).stdout_bytes;
    // Takes the first entry with its NUL. Should there be no NUL, npos + 1 wraps to 0, the line is
    // empty and the checks below fail.
    const std::string path_line = output.substr(0, output.find('\0') + 1);
    if (c.path_inherited) {
      // rfind from position 0 matches only at the start. The value is not compared, as it depends
      // on the machine.
      EXPECT_EQ(path_line.rfind("PATH=", 0), 0u) << c.what;
    } else {
      EXPECT_EQ(path_line, std::string("PATH unset\0", 11)) << c.what;
    }
    EXPECT_EQ(output.substr(path_line.size()), c.golden_x) << c.what;
  }
  // Cleared means empty: the child has the one setting made, nothing else
  // but what Wine's loader gives every process it starts.
  const std::string listed =
      run_ok(Command(helper("child_env")).clear_env().set_env("GOLDEN_X", "2")).stdout_bytes;
  std::vector<std::string> entries;
  // Each entry ends at its NUL: for "GOLDEN_X=2" the NUL is at 10, the next search starts at 11,
  // finds none and ends the loop.
  for (std::size_t start = 0, end; (end = listed.find('\0', start)) != listed.npos;
       start = end + 1) {
    const std::string entry = listed.substr(start, end - start);
    const bool from_wine = entry.starts_with("WINE") || entry.starts_with("SystemDrive=") ||
                           entry.starts_with("SystemRoot=");
    // The names are excused only when Wine is really running; elsewhere the same entries make the
    // test fail.
    if (!(from_wine && test_support::running_under_wine())) entries.push_back(entry);
  }
  EXPECT_EQ(entries, std::vector<std::string>{"GOLDEN_X=2"});
}

}  // namespace
}  // namespace platform
