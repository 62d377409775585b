// End-to-end tests of the golden suite: a copy of it, built against a
// sandbox project tree, runs a fake tool whose behaviour each test chooses.
// Every test rewrites the sandbox's golden files and tool first, and runs
// the suite with the system's temporary directory pointing at a fresh
// directory, which must be empty again afterwards: no home survives a case,
// passed or failed. The same tests run on Windows (under Wine in CI), where
// paths hold backslashes and the delivery's bash comes first on PATH.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "abnormal_end.h"
#include "files.h"
#include "golden_files.h"
#include "golden_runner/platform/os_error.h"
#include "golden_runner/platform/path_text.h"
#include "golden_runner/platform/process.h"
#include "golden_runner/platform/temp_dir.h"
#include "suite_run.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSuite = GOLDEN_SANDBOX_SUITE;
const fs::path kFakeVesk = GOLDEN_FAKE_VESK;
const fs::path kSourceRoot = GOLDEN_SOURCE_ROOT;

// The sandbox's paths as the suite forms them: the root in native form,
// "tests/golden/vesk" joined as one piece, the tool with the system's
// executable suffix.
const fs::path kSandbox = platform::path_from_text(GOLDEN_SANDBOX_ROOT).make_preferred();
const fs::path kGoldenDir = kSandbox / "tests/golden/vesk";
const fs::path kSandboxTool =
    kSandbox / "target" / "debug" / (std::string("vesk") + GOLDEN_EXECUTABLE_SUFFIX);

// A path's text with forward slashes, as the suite hands it to the tool.
std::string slashed(const fs::path& path) {
  std::string text = platform::path_text(path);
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// The sandbox tool as the settings file, VESK and LIVE name it.
const std::string kSandboxToolText = slashed(kSandboxTool);

// The system's text for a file that does not exist: its error 2 is
// ENOENT on POSIX systems, ERROR_FILE_NOT_FOUND on Windows.
const platform::Error kNotFound = platform::Error::from_os_code(2);

using e2e::contains;
using e2e::Env;
using e2e::kAllTests;
using e2e::lines_of;
using e2e::read_file;
using e2e::run_command;
using e2e::SuiteRun;
using e2e::write_file;

// Where a failure report says a failure was raised.
struct Position {
  std::string test;
  std::string file;
  int line = 0;
};

std::vector<Position> failure_positions(const std::string& out) {
  static const std::regex header(R"(thread '(\w+)' \(\d+\) panicked at ([^:\n]+):(\d+):(\d+):)");
  std::vector<Position> positions;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), header); it != std::sregex_iterator();
       ++it) {
    positions.push_back({(*it)[1], (*it)[2], std::stoi((*it)[3])});
  }
  return positions;
}

std::string source_line(const Position& position) {
  const auto lines = lines_of(read_file(kSourceRoot / position.file));
  if (position.line < 1 || position.line > static_cast<int>(lines.size())) return "";
  return lines[static_cast<std::size_t>(position.line - 1)];
}

// A home: ".tmp" and six letters or digits, right in the temporary directory.
bool is_home_in(const fs::path& temp_dir, const std::string& home) {
  const std::string prefix = (temp_dir / ".tmp").string();
  if (home.size() != prefix.size() + 6 || home.compare(0, prefix.size(), prefix) != 0) return false;
  return std::all_of(home.begin() + static_cast<std::ptrdiff_t>(prefix.size()), home.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

class GoldenSuiteTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh_state(); }

  // A new work directory and the default sandbox.
  void fresh_state() {
    work_.reset();
    auto created = platform::TempDir::create();
    ASSERT_TRUE(created.ok()) << created.error().debug();
    work_.emplace(std::move(created).value());
    fs::create_directories(temp_dir());
    fs::create_directories(reports());
    fs::create_directories(outside());
    write_file(outside() / "keep.txt", "still here");

    e2e::write_passing_golden_files(kGoldenDir);
    fs::create_directories(kSandboxTool.parent_path());
    fs::remove(kSandboxTool);
    fs::copy_file(kFakeVesk, kSandboxTool);
  }

  fs::path temp_dir() const { return work_->path() / "tmp"; }
  fs::path reports() const { return work_->path() / "reports"; }
  fs::path outside() const { return work_->path() / "outside"; }
  fs::path report(const std::string& run, const std::string& item) const {
    return reports() / run / item;
  }

  static void golden(const std::string& name, const std::string& content) {
    write_file(kGoldenDir / name, content);
  }

  SuiteRun run_suite(const std::vector<std::string>& args, const Env& env = {}) {
    platform::Command command(platform::path_text(kSuite));
    for (const auto& arg : args) command.arg(arg);
    e2e::set_temp_dir(command, temp_dir());
    command.set_env("FAKE_VESK_REPORT_DIR", platform::path_text(reports()));
    for (const auto& [key, value] : env) command.set_env(key, value);
    SuiteRun run = run_command(command);
    EXPECT_TRUE(fs::is_empty(temp_dir())) << "a home was left behind";
    return run;
  }

  SuiteRun run_one(const std::string& test, const Env& env = {}) {
    return run_suite({test, "--exact"}, env);
  }

  std::optional<platform::TempDir> work_;
};

// ---- Passing runs ----------------------------------------------------------

TEST_F(GoldenSuiteTest, AllNinePassAgainstACorrectTool) {
  for (const auto& args :
       {std::vector<std::string>{}, std::vector<std::string>{"--test-threads", "1"}}) {
    const SuiteRun run = run_suite(args);
    EXPECT_EQ(run.exit_code, 0) << run.out;
    for (const char* name : kAllTests) {
      EXPECT_TRUE(contains(run.out, std::string("test ") + name + " ... ok\n")) << name;
    }
    EXPECT_TRUE(contains(run.out, "test result: ok. 9 passed; 0 failed;")) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

// ---- Failure texts, one case at a time -------------------------------------

struct FailureCase {
  const char* label;
  const char* test;
  Env env;
  std::vector<std::pair<std::string, std::optional<std::string>>> golden;  // nullopt: remove
  std::string message;
  std::string source_file;
  std::string source_token;  // must stand on the line that the report names: the case's row
};

std::string golden_path(const char* name) { return platform::path_text(kGoldenDir / name); }

std::vector<FailureCase> failure_cases() {
  const std::string not_found = kNotFound.debug();
  const AbnormalEnd abnormal = abnormal_end();
  const std::string unwrap = "called `Result::unwrap()` on an `Err` value: ";
  return {
      {"exit code",
       "golden_stop_all",
       {{"FAKE_VESK_STOP_EXIT", "2"}},
       {},
       "assertion `left == right` failed: exit code mismatch for stop_all\n  left: 2\n right: 0",
       "tests/golden_vesk/cases.cc",
       "\"stop_all\""},
      {"exit code before a missing marker",
       "golden_setup",
       {{"FAKE_VESK_SETUP_EXIT", "1"}, {"FAKE_VESK_SETUP_STDERR", ""}},
       {},
       "assertion `left == right` failed: exit code mismatch for setup\n  left: 1\n right: 0",
       "tests/golden_vesk/cases.cc",
       "\"setup\""},
      {abnormal.label,
       "golden_session_resume_empty",
       {{abnormal.setting, abnormal.value}},
       {},
       "assertion `left == right` failed: exit code mismatch for session_resume_empty\n  left: " +
           abnormal.reported_exit_code + "\n right: 0" + abnormal.line_after,
       "tests/golden_vesk/cases.cc",
       "\"session_resume_empty\""},
      {"exit code 255",
       "golden_cleanup_session_empty",
       {{"FAKE_VESK_CLEANUP_SESSION_EXIT", "255"}},
       {},
       "assertion `left == right` failed: exit code mismatch for cleanup_session_empty\n  left: "
       "255\n right: 0",
       "tests/golden_vesk/cases.cc",
       "\"cleanup_session_empty\""},
      {"stdout bytes",
       "golden_list_empty",
       {{"FAKE_VESK_LIST_STDOUT", "x\n"}},
       {},
       "assertion `left == right` failed\n  left: [120, 10]\n right: []",
       "tests/golden_vesk/cases.cc",
       "\"list_empty\""},
      {"stdout line ends",
       "golden_list_empty",
       {{"FAKE_VESK_LIST_STDOUT", "a\n"}},
       {{"list_empty.stdout", "a\r\n"}},
       "assertion `left == right` failed\n  left: [97, 10]\n right: [97, 13, 10]",
       "tests/golden_vesk/cases.cc",
       "\"list_empty\""},
      {"stdout checked before stderr",
       "golden_list_empty",
       {{"FAKE_VESK_LIST_STDOUT", "No vesks."}, {"FAKE_VESK_LIST_STDERR", ""}},
       {},
       "assertion `left == right` failed\n  left: [78, 111, 32, 118, 101, 115, 107, 115, 46]\n "
       "right: []",
       "tests/golden_vesk/cases.cc",
       "\"list_empty\""},
      {"list marker",
       "golden_list_empty",
       {{"FAKE_VESK_LIST_STDERR", "nothing\n"}},
       {},
       "list_empty stderr should contain 'No vesks.', got: nothing\n",
       "tests/golden_vesk/cases.cc",
       "\"list_empty\""},
      {"unknown command word",
       "golden_unknown_cmd",
       {{"FAKE_VESK_FOOBAR_STDERR", "Usage: vesk\n"}},
       {},
       "unknown_cmd stderr should mention 'foobar', got: Usage: vesk\n",
       "tests/golden_vesk/cases.cc",
       "\"unknown_cmd\""},
      {"unknown command, neither text: the word is checked first",
       "golden_unknown_cmd",
       {{"FAKE_VESK_FOOBAR_STDERR", "nothing"}},
       {},
       "unknown_cmd stderr should mention 'foobar', got: nothing",
       "tests/golden_vesk/cases.cc",
       "\"unknown_cmd\""},
      {"unknown command usage",
       "golden_unknown_cmd",
       {{"FAKE_VESK_FOOBAR_STDERR", "bad foobar; usage: vesk"}},
       {},
       "unknown_cmd stderr should contain 'Usage:', got: bad foobar; usage: vesk",
       "tests/golden_vesk/cases.cc",
       "\"unknown_cmd\""},
      {"empty stderr",
       "golden_stop_nonexistent",
       {{"FAKE_VESK_STOP_STDERR", ""}},
       {},
       "stop_nonexistent stderr should contain 'STOPPED:nosuchid', got: ",
       "tests/golden_vesk/cases.cc",
       "\"stop_nonexistent\""},
      {"invalid UTF-8 in stderr",
       "golden_stop_nonexistent",
       {{"FAKE_VESK_STOP_STDERR", "\\xFFoops\\xC3"}},
       {},
       "stop_nonexistent stderr should contain 'STOPPED:nosuchid', got: "
       "\xEF\xBF\xBDoops\xEF\xBF\xBD",
       "tests/golden_vesk/cases.cc",
       "\"stop_nonexistent\""},
      {"setup marker",
       "golden_setup",
       {{"FAKE_VESK_SETUP_STDERR", "READY:other\n"}},
       {},
       "setup stderr should contain 'READY:testid', got: READY:other\n",
       "tests/golden_vesk/cases.cc",
       "\"setup\""},
      {"marker entry",
       "golden_setup",
       {{"FAKE_VESK_SETUP_ACTION", "no_marker"}},
       {},
       "assertion failed: home.path().join(\".qev/veskery/testid/ready\").exists()",
       "tests/golden_vesk/cases.cc",
       "exists("},
      {"deliver exit code",
       "golden_deliver",
       {{"FAKE_VESK_DELIVER_EXIT", "3"}},
       {},
       "assertion `left == right` failed: exit code mismatch for deliver\n  left: 3\n right: 0",
       "tests/golden_vesk/cases.cc",
       "\"deliver\""},
      {"deliver marker",
       "golden_deliver",
       {{"FAKE_VESK_DELIVER_STDERR", "lost\n"}},
       {},
       "deliver stderr should contain 'SENT:recvr', got: lost\n",
       "tests/golden_vesk/cases.cc",
       "\"deliver\""},
      {"deliver_no_target marker",
       "golden_deliver_no_target",
       {{"FAKE_VESK_DELIVER_STDERR", ""}},
       {},
       "deliver_no_target stderr should contain 'NO_PERCH:nosuchid', got: ",
       "tests/golden_vesk/cases.cc",
       "\"deliver_no_target\""},
      {"no bash",
       "golden_deliver_no_target",
       {{"PATH", "/nonexistent-golden-path"}},
       {},
       "deliver_no_target failed: " + not_found,
       "tests/golden_vesk/cases.cc",
       "\"deliver_no_target\""},
      {"missing exit-code file",
       "golden_stop_all",
       {},
       {{"stop_all.exitcode", std::nullopt}},
       "Failed to read " + golden_path("stop_all.exitcode") + ": " + kNotFound.text(),
       "tests/golden_vesk/cases.cc",
       "\"stop_all\""},
      {"exit-code file not UTF-8",
       "golden_stop_all",
       {},
       {{"stop_all.exitcode", "0\xFF\n"}},
       "Failed to read " + golden_path("stop_all.exitcode") +
           ": stream did not contain valid UTF-8",
       "tests/golden_vesk/cases.cc",
       "\"stop_all\""},
      {"exit-code file empty",
       "golden_stop_all",
       {},
       {{"stop_all.exitcode", " \r\n"}},
       unwrap + "ParseIntError { kind: Empty }",
       "tests/golden_vesk/cases.cc",
       "\"stop_all\""},
      {"exit-code file not a number",
       "golden_stop_all",
       {},
       {{"stop_all.exitcode", "1.0\n"}},
       unwrap + "ParseIntError { kind: InvalidDigit }",
       "tests/golden_vesk/cases.cc",
       "\"stop_all\""},
      {"exit-code file out of range",
       "golden_stop_all",
       {},
       {{"stop_all.exitcode", "2147483648"}},
       unwrap + "ParseIntError { kind: PosOverflow }",
       "tests/golden_vesk/cases.cc",
       "\"stop_all\""},
      {"missing stdout file",
       "golden_list_empty",
       {},
       {{"list_empty.stdout", std::nullopt}},
       "Failed to read " + golden_path("list_empty.stdout") + ": " + kNotFound.text(),
       "tests/golden_vesk/cases.cc",
       "\"list_empty\""},
      {"exit code before the stdout file is read",
       "golden_list_empty",
       {{"FAKE_VESK_LIST_EXIT", "4"}},
       {{"list_empty.stdout", std::nullopt}},
       "assertion `left == right` failed: exit code mismatch for list_empty\n  left: 4\n right: 0",
       "tests/golden_vesk/cases.cc",
       "\"list_empty\""},
  };
}

TEST_F(GoldenSuiteTest, EachCheckFailsWithItsOwnTextAtItsOwnLine) {
  for (const auto& c : failure_cases()) {
    SCOPED_TRACE(c.label);
    fresh_state();
    for (const auto& [name, content] : c.golden) {
      if (content) {
        golden(name, *content);
      } else {
        fs::remove(kGoldenDir / name);
      }
    }
    const SuiteRun run = run_one(c.test, c.env);
    EXPECT_EQ(run.exit_code, 101);
    EXPECT_TRUE(contains(run.out, std::string("test ") + c.test + " ... FAILED\n")) << run.out;
    // The message follows the header line and ends the hook's text.
    EXPECT_TRUE(contains(run.out, ":\n" + c.message + "\n")) << run.out;
    const auto positions = failure_positions(run.out);
    ASSERT_EQ(positions.size(), 1u) << run.out;
    EXPECT_EQ(positions[0].test, c.test);
    EXPECT_EQ(positions[0].file, c.source_file);
    EXPECT_TRUE(contains(source_line(positions[0]), c.source_token))
        << "line " << positions[0].line << ": " << source_line(positions[0]);
  }
}

TEST_F(GoldenSuiteTest, MissingToolFailsEveryDirectRunInTheRunFailureForm) {
  const std::string missing = platform::path_text(work_->path() / "missing");
  // After the specified text, a line naming what was not found, and where.
  const std::string error = ": " + kNotFound.debug() + "\nprogram not found: `" + missing +
                            "`, looked for at that path\n";
  const SuiteRun run = run_suite({}, {{"VESK_BINARY", missing}});
  EXPECT_EQ(run.exit_code, 101);
  for (const char* message :
       {"failed to run vesk.sh list", "failed to run vesk.sh foobar",
        "failed to run vesk.sh stop nosuchid", "failed to run vesk.sh cleanup-session",
        "failed to run vesk.sh session-resume", "failed to run vesk.sh setup testid",
        "setup recvr failed", "failed to run vesk.sh stop --all"}) {
    EXPECT_TRUE(contains(run.out, ":\n" + std::string(message) + error)) << message << run.out;
  }
  // Each at the row of its case (or of the run before it).
  for (const auto& position : failure_positions(run.out)) {
    EXPECT_TRUE(contains(source_line(position), "_case") ||
                contains(source_line(position), "run_tool("))
        << position.test;
  }
  // The pipeline always starts the default executable.
  EXPECT_TRUE(contains(run.out, "test golden_deliver_no_target ... ok\n")) << run.out;
  EXPECT_TRUE(contains(run.out, "8 failed;")) << run.out;
  // No golden file is read when the run cannot be made.
  EXPECT_FALSE(contains(run.out, "Failed to read"));
}

TEST_F(GoldenSuiteTest, MissingShellFailsTheDeliveriesSayingHowToProvideIt) {
  // A PATH of one empty directory: no bash anywhere on it.
  const fs::path empty = work_->path() / "empty";
  fs::create_directories(empty);
  const SuiteRun run = run_one("golden_deliver_no_target", {{"PATH", platform::path_text(empty)}});
  EXPECT_EQ(run.exit_code, 101);
  EXPECT_TRUE(contains(run.out, ":\ndeliver_no_target failed: " + kNotFound.debug() +
                                    "\nprogram not found: `bash`, looked for in the directories "
                                    "of PATH\nbash runs the pipelines: on Windows install Git "
                                    "for Windows"))
      << run.out;
}

TEST_F(GoldenSuiteTest, MissingDefaultToolLeavesTheShellsExitCodeToCompare) {
  fs::remove(kSandboxTool);
  const SuiteRun run = run_one("golden_deliver_no_target");
  EXPECT_EQ(run.exit_code, 101);
  EXPECT_TRUE(contains(run.out,
                       ":\nassertion `left == right` failed: exit code mismatch for "
                       "deliver_no_target\n  left: 127\n right: 1\n"))
      << run.out;
}

// ---- The report of a run with one failure ----------------------------------

// The report with what varies from run to run made fixed: the order of the
// test lines (completion order), thread ids, the failing check's position
// and the run's duration.
std::string fixed_report(const std::string& out) {
  std::vector<std::string> lines = lines_of(out);
  const auto is_test_line = [](const std::string& line) {
    return line.starts_with("test golden_");
  };
  const auto first = std::find_if(lines.begin(), lines.end(), is_test_line);
  std::sort(first, std::find_if_not(first, lines.end(), is_test_line));
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  text = std::regex_replace(text, std::regex(R"(\(\d+\) panicked at ([^:\n]+):\d+:\d+:)"),
                            "(ID) panicked at $1:LINE:COL:");
  return std::regex_replace(text, std::regex(R"(finished in \d+\.\d\ds)"), "finished in T.TTs");
}

TEST_F(GoldenSuiteTest, ReportOfARunWhereSetupFails) {
  const SuiteRun run =
      run_suite({}, {{"FAKE_VESK_SETUP_STDERR", "no marker here"}, {"TEST_RUNNER_BACKTRACE", "0"}});
  EXPECT_EQ(run.exit_code, 101);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(fixed_report(run.out), R"(
running 9 tests
test golden_cleanup_session_empty ... ok
test golden_deliver ... ok
test golden_deliver_no_target ... ok
test golden_list_empty ... ok
test golden_session_resume_empty ... ok
test golden_setup ... FAILED
test golden_stop_all ... ok
test golden_stop_nonexistent ... ok
test golden_unknown_cmd ... ok

failures:

---- golden_setup stdout ----

thread 'golden_setup' (ID) panicked at tests/golden_vesk/cases.cc:LINE:COL:
setup stderr should contain 'READY:testid', got: no marker here
note: run with `TEST_RUNNER_BACKTRACE=1` environment variable to display a backtrace


failures:
    golden_setup

test result: FAILED. 8 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; finished in T.TTs

)") << run.out;
}

// ---- What the tool sees ----------------------------------------------------

TEST_F(GoldenSuiteTest, ToolSeesTheIsolatedEnvironmentAndTheSettingsFile) {
  const std::string& tool = kSandboxToolText;
  const std::string settings =
      "{\"env\":{\"VESK\":\"" + tool + "\",\"LIVE\":\"" + tool + " live\"},\"hooks\":{}}";
  // Inherited values of the same names are replaced.
  const SuiteRun run = run_suite({}, {{"HOME", "/inherited"}, {"QEV_HOME", "/inherited"}});
  ASSERT_EQ(run.exit_code, 0) << run.out;

  std::vector<std::string> homes;
  for (const std::string name :
       {"list", "foobar", "stop_nosuchid", "cleanup-session", "session-resume", "setup_testid",
        "setup_recvr", "deliver_recvr_senderid", "stop_recvr", "deliver_nosuchid_fromid",
        "stop_--all"}) {
    SCOPED_TRACE(name);
    const std::string home = read_file(report(name, "HOME"));
    EXPECT_TRUE(is_home_in(temp_dir(), home)) << home;
    EXPECT_EQ(read_file(report(name, "USERPROFILE")), home);
    EXPECT_EQ(read_file(report(name, "QEV_HOME")), (fs::path(home) / ".qev").string());
    EXPECT_EQ(read_file(report(name, "VESK")), tool);
    EXPECT_EQ(read_file(report(name, "LIVE")), tool + " live");
    EXPECT_EQ(read_file(report(name, "settings.json")), settings);
    // A direct run starts the native path; bash, the path in its script.
    const bool piped = name.rfind("deliver", 0) == 0;
    EXPECT_EQ(read_file(report(name, "argv0")), piped ? tool : platform::path_text(kSandboxTool));
    if (!piped) {
      EXPECT_EQ(read_file(report(name, "stdin")), "");
    }
    if (name != "setup_recvr" && name != "stop_recvr") homes.push_back(home);
  }
  EXPECT_EQ(read_file(report("deliver_recvr_senderid", "stdin")), "hello world\n");
  EXPECT_EQ(read_file(report("deliver_nosuchid_fromid", "stdin")), "msg\n");
  // golden_deliver runs setup, delivery and stop in one home.
  EXPECT_EQ(read_file(report("setup_recvr", "HOME")),
            read_file(report("deliver_recvr_senderid", "HOME")));
  EXPECT_EQ(read_file(report("stop_recvr", "HOME")),
            read_file(report("deliver_recvr_senderid", "HOME")));
  // Every case has a home of its own.
  EXPECT_EQ(homes.size(), 9u);
  std::sort(homes.begin(), homes.end());
  EXPECT_EQ(std::adjacent_find(homes.begin(), homes.end()), homes.end());
}

TEST_F(GoldenSuiteTest, VeskBinaryRedirectsDirectRunsOnly) {
  const std::string other = kFakeVesk.string();
  const std::string& sandbox_tool = kSandboxToolText;
  const SuiteRun run = run_suite({"golden_deliver"}, {{"VESK_BINARY", other}});
  ASSERT_EQ(run.exit_code, 0) << run.out;
  for (const char* direct : {"setup_recvr", "stop_recvr"}) {
    EXPECT_EQ(read_file(report(direct, "argv0")), other);
    EXPECT_EQ(read_file(report(direct, "VESK")), other);
    EXPECT_EQ(read_file(report(direct, "LIVE")), other + " live");
  }
  for (const char* piped : {"deliver_recvr_senderid", "deliver_nosuchid_fromid"}) {
    EXPECT_EQ(read_file(report(piped, "argv0")), sandbox_tool);
    EXPECT_EQ(read_file(report(piped, "VESK")), sandbox_tool);
  }
  // The settings file always names the default executable.
  EXPECT_TRUE(contains(read_file(report("setup_recvr", "settings.json")),
                       "\"VESK\":\"" + sandbox_tool + "\""));
}

TEST_F(GoldenSuiteTest, FailedSetupOfTheReceiverDoesNotFailDelivery) {
  const SuiteRun run =
      run_one("golden_deliver", {{"FAKE_VESK_SETUP_EXIT", "5"}, {"FAKE_VESK_SETUP_STDERR", ""}});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_TRUE(fs::exists(reports() / "stop_recvr"));
}

TEST_F(GoldenSuiteTest, NoStopAfterAFailedDelivery) {
  const SuiteRun run = run_one("golden_deliver", {{"FAKE_VESK_DELIVER_STDERR", ""}});
  EXPECT_EQ(run.exit_code, 101);
  // The failure names the shell that ran the pipeline, below the message.
  EXPECT_TRUE(contains(run.out, "got: \nthe pipeline ran the bash at `")) << run.out;
  EXPECT_TRUE(fs::exists(reports() / "deliver_recvr_senderid"));
  EXPECT_FALSE(fs::exists(reports() / "stop_recvr"));
}

// ---- Streams and processes -------------------------------------------------

TEST_F(GoldenSuiteTest, LargeOutputOnBothStreamsArrivesComplete) {
  std::string expected(2 * 1024 * 1024, '\0');
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<char>('a' + i % 26);
  golden("list_empty.stdout", expected);
  // The marker comes after 2 MiB of standard error.
  const SuiteRun run = run_one("golden_list_empty", {{"FAKE_VESK_LIST_ACTION", "flood"}});
  EXPECT_EQ(run.exit_code, 0) << run.out.substr(0, 2000);
}

TEST_F(GoldenSuiteTest, WaitsForABackgroundProcessHoldingTheStreams) {
  // The marker is written a second after the tool has exited.
  const SuiteRun run =
      run_one("golden_stop_nonexistent", {{"FAKE_VESK_STOP_ACTION", "background"}});
  EXPECT_EQ(run.exit_code, 0) << run.out;
}

TEST_F(GoldenSuiteTest, InvalidUtf8AroundAMarkerStillPasses) {
  const SuiteRun run = run_one("golden_stop_nonexistent",
                               {{"FAKE_VESK_STOP_STDERR", "\\xFF\\xFESTOPPED:nosuchid\\xC3"}});
  EXPECT_EQ(run.exit_code, 0) << run.out;
}

// A tool that writes UTF-16: the message shows its NUL bytes, so that it
// cannot read as if the marker were there.
TEST_F(GoldenSuiteTest, Utf16StandardErrorReadsAsEscapesInTheMessage) {
  const SuiteRun run =
      run_one("golden_list_empty", {{"FAKE_VESK_LIST_STDERR",
                                     "N\\x00o\\x00 \\x00v\\x00e\\x00s\\x00k\\x00s\\x00."
                                     "\\x00\\x0D\\x00\\x0A\\x00"}});
  EXPECT_EQ(run.exit_code, 101);
  EXPECT_TRUE(contains(run.out,
                       ":\nlist_empty stderr should contain 'No vesks.', got: "
                       "N\\x00o\\x00 \\x00v\\x00e\\x00s\\x00k\\x00s\\x00.\\x00\\r\\x00\n\\x00\n"))
      << run.out;
  EXPECT_FALSE(contains(run.out, std::string(1, '\0'))) << run.out;
}

// --color always colours a report that goes into a pipe: with the
// terminal's sequences where TERM names one, on Windows with ANSI ones.
TEST_F(GoldenSuiteTest, ColourAlwaysColoursAPipe) {
  const SuiteRun run = run_suite({"--color", "always", "golden_list_empty", "--exact"},
                                 {{"TERM", "xterm-256color"}, {"NO_COLOR", ""}});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_TRUE(contains(run.out, "test golden_list_empty ... \x1b[32mok\x1b")) << run.out;
}

// A VESK_BINARY that names a directory: every direct run fails naming it.
TEST_F(GoldenSuiteTest, ToolThatIsADirectoryIsNamed) {
  const std::string directory = platform::path_text(work_->path());
  const SuiteRun run = run_one("golden_list_empty", {{"VESK_BINARY", directory}});
  EXPECT_EQ(run.exit_code, 101);
  EXPECT_TRUE(contains(run.out, "failed to run vesk.sh list: ")) << run.out;
  EXPECT_TRUE(
      contains(run.out, "\nprogram is a directory: `" + directory + "`, not an executable file\n"))
      << run.out;
}

TEST_F(GoldenSuiteTest, MarkerEntryMayBeADirectory) {
  const SuiteRun run = run_one("golden_setup", {{"FAKE_VESK_SETUP_ACTION", "marker_dir"}});
  EXPECT_EQ(run.exit_code, 0) << run.out;
}

// Whether the fake tool can leave its links in a home: it makes them
// through std::filesystem, which on Windows may refuse, and Wine 8 makes
// no symbolic links at all.
bool can_make_symlinks(const fs::path& dir) {
  std::error_code error;
  fs::create_directory_symlink(dir, dir / "probe_link", error);
  if (error) return false;
  fs::remove(dir / "probe_link", error);
  return true;
}

TEST_F(GoldenSuiteTest, RemovingAHomeLeavesSymlinkTargetsAlone) {
  if (!can_make_symlinks(work_->path())) {
    GTEST_SKIP() << "this system makes no symbolic links through std::filesystem (Wine 8 "
                    "makes none at all)";
  }
  const Env env = {{"FAKE_VESK_SETUP_ACTION", "symlink"},
                   {"FAKE_VESK_SYMLINK_TARGET", outside().string()}};
  for (const std::string& stderr_text : {std::string("READY:testid"), std::string("")}) {
    Env with_stderr = env;
    with_stderr.emplace_back("FAKE_VESK_SETUP_STDERR", stderr_text);
    const SuiteRun run = run_one("golden_setup", with_stderr);
    EXPECT_EQ(run.exit_code, stderr_text.empty() ? 101 : 0) << run.out;
    EXPECT_EQ(read_file(outside() / "keep.txt"), "still here");
  }
}

// ---- Any path a user may have ----------------------------------------------

// Directories whose paths an ANSI code page garbles or the classic Windows
// API refuses: letters outside any code page, and a path past MAX_PATH.
fs::path directory_of_letters(const fs::path& base) {
  return base / platform::path_from_text("日本 Jürgen");
}
fs::path directory_past_max_path(const fs::path& base) {
  fs::path deep = base / "long";
  for (const char letter : {'a', 'b', 'c', 'd'}) deep /= std::string(80, letter);
  return deep;
}

// A path for the test's own file operations. On Windows the C++ library
// hands paths to the C runtime as they are, which refuses them past
// MAX_PATH and lists no such directory at all: there they carry the
// extended-length prefix.
fs::path reachable(const fs::path& path) {
  if (fs::path::preferred_separator != '\\' || path.native().size() < 248 ||
      platform::is_verbatim_path(path)) {
    return path;
  }
  return fs::path("\\\\?\\") += path;
}

// Removes the files `names` from `dir`, then `dir` itself: a file missing,
// or anything else in the directory (which then stays), fails the test.
// Removing rather than listing works at any length on every system.
void expect_only(const fs::path& dir, std::initializer_list<std::string_view> names,
                 std::string_view what_else) {
  for (const std::string_view name : names) {
    EXPECT_TRUE(fs::remove(reachable(dir / platform::path_from_text(std::string(name)))))
        << name << " is missing";
  }
  std::error_code error;
  EXPECT_TRUE(fs::remove(reachable(dir), error)) << what_else << " (" << error.message() << ")";
}

// Homes in the system's temporary directory and in TEST_TMPDIR, the tool,
// the result files and the log file all under `dir`. Every case passes,
// every file has its exact name, and no home is left.
void expect_every_path_setting_under(const fs::path& dir, const fs::path& tool_source) {
  const auto text = [](const fs::path& path) { return platform::path_text(path); };
  fs::remove(kSandboxTool);
  fs::copy_file(tool_source, kSandboxTool);
  for (const bool scratch_setting : {false, true}) {
    SCOPED_TRACE(text(tool_source) + " in " + text(dir) +
                 (scratch_setting ? " with TEST_TMPDIR" : ""));
    const fs::path tmp = dir / "tmp";
    const fs::path scratch = dir / "scratch";
    const fs::path results = dir / platform::path_from_text("results ü");
    for (const fs::path& made : {tmp, scratch, results}) fs::create_directories(reachable(made));
    const fs::path tool =
        dir / platform::path_from_text(std::string("vesk 日本") + GOLDEN_EXECUTABLE_SUFFIX);
    fs::remove(reachable(tool));
    fs::copy_file(tool_source, reachable(tool));

    platform::Command command(text(kSuite));
    command.arg("--logfile").arg(text(results / platform::path_from_text("log ü.txt")));
    e2e::set_temp_dir(command, tmp);
    if (scratch_setting) command.set_env("TEST_TMPDIR", text(scratch));
    command.set_env("VESK_BINARY", text(tool))
        .set_env("XML_OUTPUT_FILE", text(results / platform::path_from_text("Jürgen 日本.xml")))
        .set_env("TEST_SHARD_STATUS_FILE", text(results / platform::path_from_text("shard ü")))
        .set_env("TEST_PREMATURE_EXIT_FILE",
                 text(results / platform::path_from_text("premature ü")));
    const SuiteRun run = run_command(command);

    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_TRUE(contains(run.out, "test result: ok. 9 passed; 0 failed;")) << run.out;
    // The premature-exit marker is gone again after a normal end.
    expect_only(results, {"Jürgen 日本.xml", "log ü.txt", "shard ü"},
                "something besides the result files is beside them");
    expect_only(tmp, {}, "a home was left in the temporary directory");
    expect_only(scratch, {}, "a home was left in TEST_TMPDIR");
  }
}

// The fake tool and the project's own, which keeps its state in the home.
// On Windows also in the extended-length form, which the C++ library takes
// for a relative path.
TEST_F(GoldenSuiteTest, EveryPathSettingMayHoldAnyLetterAtAnyLength) {
  std::vector<fs::path> directories = {directory_of_letters(work_->path()),
                                       directory_past_max_path(work_->path())};
  if (fs::path::preferred_separator == '\\') {
    const fs::path base = fs::path(work_->path()).make_preferred();
    directories.push_back(fs::path(L"\\\\?\\") += base / "verbatim");
    directories.push_back(fs::path(L"\\\\?\\") += directory_past_max_path(base / "verbatim"));
  }
  for (const fs::path& tool_source : {kFakeVesk, fs::path(GOLDEN_REAL_VESK)}) {
    for (const fs::path& directory : directories) {
      expect_every_path_setting_under(directory, tool_source);
    }
  }
}

}  // namespace
