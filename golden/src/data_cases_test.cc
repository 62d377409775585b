#include "golden_runner/golden/data_cases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "test_support/child_helpers.h"
#include "test_support/golden_files_fixture.h"
#include "test_support/scoped_environment.h"

namespace golden {
namespace {

namespace fs = std::filesystem;
using runner::test_support::ScopedEnvironment;

TEST(ParseCaseArguments, OneArgumentPerLine) {
  const struct {
    std::string text;
    std::vector<std::string> args;
  } cases[] = {
      {"", {}},
      {"--all\n", {"--all"}},
      {"stop\nnosuchid", {"stop", "nosuchid"}},
      {"two words\n\n", {"two words", ""}},
      {"crlf\r\nends\r\n", {"crlf", "ends"}},
      {"inner\rreturn\n", {"inner\rreturn"}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_case_arguments(c.text), c.args) << c.text;
}

constexpr const char* kBless = "GOLDEN_DATA_CASES_TEST_BLESS";

class DataCasesTest : public test_support::GoldenFilesFixture {
 protected:
  DataCasesTest() : GoldenFilesFixture(kBless) {}

  // A refused start ends the process with std::exit, past the fixture's
  // clean-up, while static objects are still destroyed: the golden
  // directory goes with one of them. Where a death test runs in a process
  // of its own (Windows), the fixture made that directory there.
  void remove_golden_directory_at_exit() {
    static std::optional<platform::TempDir> removed_at_exit;
    removed_at_exit = std::move(dir_);
  }
};

TEST_F(DataCasesTest, ACaseIsEachArgsFile) {
  for (const char* name : {"b.args", "a.args", "a.stdout", ".args", "c.args.orig", "d.stdin"}) {
    write(name, "");
  }
  EXPECT_EQ(data_case_names(files_).value(), (std::vector<std::string>{"a", "b"}));

  files_.dir /= "missing";
  EXPECT_EQ(data_case_names(files_).error().kind(), platform::ErrorKind::NotFound);
}

// The directory is read when the cases are registered, before any test
// runs: a suite that cannot read it stops there, as for a bad setting.
TEST_F(DataCasesTest, AnUnreadableDirectoryStopsTheSuiteAtStart) {
  files_.dir /= "missing";
  EXPECT_EXIT(
      {
        remove_golden_directory_at_exit();
        register_data_cases(files_, "data_", [] { return platform::Command("unused"); });
      },
      ::testing::ExitedWithCode(101), "^error: cannot read the cases in .*missing: .+\n$");
}

// A case that would take the name of a test already registered (here
// the one registered by the test below, under this prefix) stops the suite
// before two tests of one name could be run and reported.
TEST_F(DataCasesTest, ACaseWithTheNameOfAnotherTestStopsTheSuiteAtStart) {
  write("echo.args", "");
  runner::register_test(runner::make_test("taken_echo", [] {}));
  EXPECT_EXIT(
      {
        remove_golden_directory_at_exit();
        register_data_cases(files_, "taken_", [] { return platform::Command("unused"); });
      },
      ::testing::ExitedWithCode(101),
      "^error: the case echo in .* would be a second test named taken_echo\n$");
}

const runner::TestRecord* find(const std::vector<runner::TestRecord>& tests,
                               const std::string& name) {
  for (const auto& test : tests) {
    if (test.name == name) return &test;
  }
  return nullptr;
}

// Each case runs the tool with its input and compares what came back; a
// failure shows the difference and names the line that registered the cases.
TEST_F(DataCasesTest, RegisteredCasesRunTheToolAndCheckTheirGoldenFiles) {
  write("echo.args", "");
  write("echo.stdin", "one\ntwo\n");
  write("echo.exitcode", "0\n");
  write("echo.stdout", "one\ntwo\n");
  write("changed.args", "");
  write("changed.stdin", "one\ntwo\n");
  write("changed.exitcode", "0\n");
  write("changed.stdout", "one\nTWO\n");
  write("refused.args", "none\n");
  write("refused.stdin", "unread");
  write("refused.exitcode", "0\n");
  write("refused.stdout", "");
  write("refused.stderr", "");

  const std::uint32_t line = __LINE__ + 1;
  register_data_cases(files_, "data_",
                      [] { return platform::Command(::test_support::helper("child_copy_input")); });
  const auto tests = runner::registered_tests();
  for (const char* passing : {"data_echo", "data_refused"}) {
    const runner::TestRecord* test = find(tests, passing);
    ASSERT_NE(test, nullptr) << passing;
    EXPECT_EQ(test->kind, runner::TestKind::integration);
    EXPECT_EQ(test->entry(), std::nullopt) << passing;
  }
  const runner::TestRecord* changed = find(tests, "data_changed");
  ASSERT_NE(changed, nullptr);
  try {
    changed->entry();
    ADD_FAILURE() << "data_changed passed";
  } catch (const runner::Failure& failure) {
    EXPECT_EQ(failure.where().line(), line);
    EXPECT_NE(
        failure.message().find("--- g/changed.stdout (golden)\n+++ standard output (produced)\n"
                               "@@ -1,2 +1,2 @@\n one\n-TWO\n+two"),
        std::string::npos)
        << failure.message();
  }
}

// A case that is all files: its arguments, environment, a working directory
// made from a template, and the tree the run leaves there, which fails
// naming each file added, changed or missing, and which bless rewrites.
TEST_F(DataCasesTest, ACaseOfFilesChecksItsEnvironmentOutputsAndProducedTree) {
  const auto write_in = [this](const std::string& name, const std::string& content) {
    fs::create_directories(files_.path(name).parent_path());
    write(name, content);
  };
  write("tree.args",
        "cwd\nenv\nGREETING\nwrite\nmade.txt\nmade\nwrite\nkept.txt\nchanged\n"
        "remove\ngone.txt\nwarn\ncareful now\n");
  write("tree.env", "GREETING=hello there\n# a comment\n\n");
  write_in("tree.in/kept.txt", "original\n");
  write_in("tree.in/gone.txt", "bye\n");
  write_in("tree.out/kept.txt", "original\n");
  write_in("tree.out/gone.txt", "bye\n");
  write("tree.exitcode", "0\n");
  write("tree.stdout", "cwd: [CWD]\nGREETING=hello there\n");
  write("tree.stderr-contains", "careful\n");
  write("lacking.args", "warn\nsomething else\n");
  write("lacking.exitcode", "0\n");
  write("lacking.stdout", "");
  write("lacking.stderr-contains", "something\n\nabsent\n");
  write("badenv.args", "");
  write("badenv.env", "GOOD=1\nNOEQUALS\n");

  register_data_cases(files_, "files_", [] { return platform::Command(GOLDEN_CASE_TOOL); });
  const auto tests = runner::registered_tests();
  const auto failure_of = [&](const char* name) -> std::string {
    const runner::TestRecord* test = find(tests, name);
    if (test == nullptr) return "no test";
    try {
      test->entry();
    } catch (const runner::Failure& failure) {
      return failure.message();
    }
    return "passed";
  };
  EXPECT_EQ(find(tests, "files_tree")->source_path, "g/tree.args");
  {
    const ScopedEnvironment no_bless(kBless, std::nullopt);
    EXPECT_EQ(failure_of("files_tree"),
              "the produced tree differs from g/tree.out/\n"
              "  missing: gone.txt\n  changed: kept.txt\n  added: made.txt\n"
              "--- g/tree.out/kept.txt (golden)\n+++ kept.txt (produced)\n"
              "@@ -1 +1 @@\n-original\n+changed");
    EXPECT_EQ(failure_of("files_lacking"),
              "standard error lacks line 3 of g/lacking.stderr-contains: 'absent'\n"
              "standard error of the run:\nsomething else\n");
    EXPECT_EQ(failure_of("files_badenv"), "g/badenv.env line 2: `NOEQUALS` is not KEY=VALUE");
  }
  const ScopedEnvironment bless(kBless, "1");
  EXPECT_EQ(failure_of("files_tree"), "passed");
  EXPECT_EQ(read("tree.out/kept.txt"), "changed\n");
  EXPECT_EQ(read("tree.out/made.txt"), "made\n");
  EXPECT_EQ(read("tree.out/gone.txt"), std::nullopt);
  EXPECT_EQ(read("tree.stdout"), "cwd: [CWD]\nGREETING=hello there\n");
  EXPECT_EQ(read("tree.in/gone.txt"), "bye\n") << "the template is only read";
}

}  // namespace
}  // namespace golden
