#include "golden_runner/golden/data_cases.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "test_support/child_helpers.h"
#include "test_support/golden_files_fixture.h"

namespace golden {
namespace {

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

class DataCasesTest : public test_support::GoldenFilesFixture {
 protected:
  DataCasesTest() : GoldenFilesFixture("GOLDEN_DATA_CASES_TEST_BLESS") {}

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
    EXPECT_NE(failure.message().find("--- g/changed.stdout\n+++ standard output of the run\n"
                                     "@@ -1,2 +1,2 @@\n one\n-TWO\n+two"),
              std::string::npos)
        << failure.message();
  }
}

}  // namespace
}  // namespace golden
