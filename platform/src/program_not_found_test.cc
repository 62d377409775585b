/*
 * Checks the two notes that explain a failed start, one for a program that is missing and one for
 * a program that is a directory. Most cases run a command that cannot start and pass its real
 * error to the note, so the error codes are the system's own. The others pair a command with a
 * made-up error, to show that a note needs both the right error and the right state of the
 * program.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "golden_runner/platform/path_text.h"
#include "golden_runner/platform/process.h"
#include "golden_runner/platform/temp_dir.h"
#include "test_support/child_helpers.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// A name that no directory of PATH holds.
constexpr const char* kNoSuchProgram = "golden-vesk-no-such-program-7f3a";

TEST(ProgramNotFoundNote, NamesTheProgramAndWhereItWasLookedFor) {
  Result<TempDir> scratch = TempDir::create();
  ASSERT_TRUE(scratch.ok()) << scratch.error().debug();
  const std::string missing = (scratch.value().path() / "missing").string();

  const Command bare(kNoSuchProgram);
  const Result<RunOutput> bare_run = run(bare);
  ASSERT_FALSE(bare_run.ok());
  EXPECT_EQ(program_not_found_note(bare, bare_run.error()),
            std::string("program not found: `") + kNoSuchProgram +
                "`, looked for in the directories of PATH");

  const Command at_path(missing);
  const Result<RunOutput> path_run = run(at_path);
  ASSERT_FALSE(path_run.ok());
  EXPECT_EQ(program_not_found_note(at_path, path_run.error()),
            "program not found: `" + missing + "`, looked for at that path");

  // The separator makes this a path and not a bare name, so PATH plays no part; the note adds the
  // working directory because the path depends on it.
  const Command relative(fs::path("no-such-dir/vesk").make_preferred().string());
  const Result<RunOutput> relative_run = run(relative);
  ASSERT_FALSE(relative_run.ok());
  const auto note = program_not_found_note(relative, relative_run.error());
  ASSERT_TRUE(note);
  // rfind at position 0 matches only a prefix: the text goes on with the working directory, which
  // differs from one run to the next.
  EXPECT_EQ(note->rfind("program not found: `" + relative.program +
                            "`, looked for at that path from the working directory `",
                        0),
            0u)
      << *note;
}

TEST(ProgramNotFoundNote, SaysNothingOfAProgramThatIsThereOrOfOtherErrors) {
  const Command present(test_support::helper("child_exit"));
  // Code 2 means a missing file both as a POSIX errno and as a Windows error, yet the program
  // exists, so the error alone must not bring the note.
  EXPECT_EQ(program_not_found_note(present, Error::from_os_code(2)), std::nullopt);
  const Command absent(kNoSuchProgram);
  // The reverse case: the program is missing, but the error has another cause.
  EXPECT_EQ(program_not_found_note(absent, Error::of_kind(ErrorKind::PermissionDenied)),
            std::nullopt);
}

// A directory as the program fails differently on each system (permission
// denied, an invalid handle under Wine): the note names it either way.
TEST(ProgramStartNote, NamesAProgramThatIsADirectory) {
  Result<TempDir> scratch = TempDir::create();
  ASSERT_TRUE(scratch.ok()) << scratch.error().debug();
  const Command directory(path_text(scratch.value().path()));
  const Result<RunOutput> directory_run = run(directory);
  ASSERT_FALSE(directory_run.ok());
  // The two notes exclude each other: a directory exists, so it does not count as not found.
  EXPECT_EQ(program_not_found_note(directory, directory_run.error()), std::nullopt);
  EXPECT_EQ(program_start_note(directory, directory_run.error()),
            "program is a directory: `" + directory.program + "`, not an executable file");

  // Not for a program that is missing (the other note's), nor for errors
  // that are not the system's.
  const Command missing(path_text(scratch.value().path() / "missing"));
  EXPECT_EQ(program_start_note(missing, run(missing).error()), std::nullopt);
  EXPECT_EQ(program_start_note(directory, Error::of_kind(ErrorKind::Interrupted)), std::nullopt);
}

}  // namespace
}  // namespace platform
