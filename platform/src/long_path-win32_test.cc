/*
 * Checks the path forms that are handed to Windows: the extended-length prefix and its removal,
 * which paths count as absolute, and the shorter name by which a program is started. The first
 * three tests work on path text and need no files. The last one makes a real file past MAX_PATH,
 * because only the volume can give a short name, and it is skipped where the volume has none.
 */
#include "long_path-win32.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "golden_runner/platform/path_text.h"
#include "golden_runner/platform/temp_dir.h"
#include "test_support/past_max_path.h"

namespace platform::long_path {
namespace {

TEST(LongPath, PrefixesOnlyAbsolutePathsPastTheClassicLimit) {
  // 300 letters are past the limit of 248 on their own, so every path with this part in it counts
  // as long.
  const std::wstring deep(300, L'd');
  struct Case {
    std::wstring path;
    // The length is measured before the path is normalised: the case with ".." gets the prefix
    // although its result, C:\tmp\x, is short.
    std::wstring for_system;
  } cases[] = {
      {L"C:\\short\\path", L"C:\\short\\path"},
      {L"relative\\" + deep, L"relative\\" + deep},
      {L"C:\\tmp/" + deep + L"\\.\\x", L"\\\\?\\C:\\tmp\\" + deep + L"\\x"},
      {L"C:\\tmp\\" + deep + L"\\..\\x", L"\\\\?\\C:\\tmp\\x"},
      {L"\\\\?\\C:\\" + deep, L"\\\\?\\C:\\" + deep},
      // A share, with either separator: its form is decided before the
      // path is normalised, which folds the leading pair into one.
      {L"\\\\server\\share\\x", L"\\\\server\\share\\x"},
      {L"\\\\server\\share\\" + deep, L"\\\\?\\UNC\\server\\share\\" + deep},
      {L"//server/share/" + deep + L"/./x", L"\\\\?\\UNC\\server\\share\\" + deep + L"\\x"},
      {L"\\\\?\\UNC\\server\\share\\" + deep, L"\\\\?\\UNC\\server\\share\\" + deep},
      {L"\\\\.\\pipe\\" + deep, L"\\\\.\\pipe\\" + deep},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(for_system(c.path), c.for_system) << c.path.size();
  }
}

// The verbatim forms and a share are absolute, which the C++ library
// denies (it would put the drive of the working directory before them).
TEST(LongPath, VerbatimPathsAndSharesAreAbsoluteAsTheyStand) {
  // "C:tmp" names a drive without a root and "\tmp\x" a root without a drive, so both still depend
  // on the current directory or drive and are not absolute.
  const struct {
    std::wstring path;
    bool verbatim;
    bool absolute;
  } cases[] = {
      {L"\\\\?\\C:\\tmp\\x", true, true}, {L"\\\\?\\UNC\\server\\share\\x", true, true},
      {L"\\\\.\\pipe\\x", true, true},    {L"\\\\server\\share\\x", false, true},
      {L"//server/share/x", false, true}, {L"C:\\tmp\\x", false, true},
      {L"C:tmp", false, false},           {L"\\tmp\\x", false, false},
      {L"tmp\\x", false, false},
  };
  for (const auto& c : cases) {
    const std::filesystem::path path(c.path);
    EXPECT_EQ(is_verbatim_path(path), c.verbatim) << path;
    EXPECT_EQ(is_absolute_path(path), c.absolute) << path;
    if (c.absolute) {
      // An absolute path must come back unchanged, down to the forward slashes of
      // //server/share/x.
      EXPECT_EQ(absolute_path(path).native(), c.path) << path;
    }
  }
  EXPECT_TRUE(absolute_path(L"tmp\\x").is_absolute());
}

TEST(LongPath, ShowsAPrefixedPathWithoutItsPrefix) {
  EXPECT_EQ(for_display(L"\\\\?\\C:\\tmp\\x"), L"C:\\tmp\\x");
  // The share prefix begins with the plain one, so it has to be recognised first; otherwise this
  // would give UNC\server\share\x.
  EXPECT_EQ(for_display(L"\\\\?\\UNC\\server\\share\\x"), L"\\\\server\\share\\x");
  EXPECT_EQ(for_display(L"C:\\tmp\\x"), L"C:\\tmp\\x");
}

TEST(LongPath, AProgramPastMaxPathIsStartedByAShorterNameOfTheSameFile) {
  Result<TempDir> scratch = TempDir::create();
  ASSERT_TRUE(scratch.ok()) << scratch.error().debug();
  const std::filesystem::path deep =
      test_support::make_directory_past_max_path(scratch.value().path());
  const std::wstring program = (deep / L"tool.exe").native();
  // The file has to exist for the system to find its short name. It is never run, so its content
  // does not matter.
  std::ofstream(deep / L"tool.exe") << "x";
  ASSERT_GE(program.size(), std::size_t{MAX_PATH});

  const ProgramToStart started = for_starting(program);
  // An unchanged path is how for_starting reports that there was no short form.
  if (started.application == program) GTEST_SKIP() << "this volume keeps no short names";
  EXPECT_LT(started.application.size(), std::size_t{MAX_PATH});
  EXPECT_EQ(started.application, L"\\\\?\\" + started.in_command_line);
  // Compares the files themselves, as the two names differ in their text.
  EXPECT_TRUE(std::filesystem::equivalent(started.in_command_line, program));
  const ProgramToStart short_one = for_starting(L"C:\\short\\tool.exe");
  EXPECT_EQ(short_one.application, L"C:\\short\\tool.exe");
  EXPECT_EQ(short_one.in_command_line, L"C:\\short\\tool.exe");
}

}  // namespace
}  // namespace platform::long_path
