// The golden suite against a misbehaving tool, a hostile environment and a
// careless command line: every test is still reported, nothing hangs, no
// home is left behind and the suite never crashes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "address_space_limit.h"
#include "sanitizer_build.h"
#include "suite_driver.h"
#include "test_support/scoped_mount-posix.h"

namespace faults {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

class FaultsTest : public ::testing::Test {
 protected:
  SuiteRun run_suite(const std::vector<std::string>& args, const Env& env = {}) {
    SuiteRun result = run_command(workspace.suite_command(args, env));
    EXPECT_TRUE(fs::is_empty(workspace.temp_dir())) << "a home was left behind";
    return result;
  }

  Workspace workspace;
};

// A tmpfs of the given size options at `path` (made here), for a
// temporary directory that fills up; its error() where it cannot be
// mounted.
std::unique_ptr<test_support::ScopedMount> small_file_system(const fs::path& path,
                                                             const char* size) {
  fs::create_directory(path);
  return std::make_unique<test_support::ScopedMount>("tmpfs", path, "tmpfs", 0, size);
}

std::string cannot_mount(const test_support::ScopedMount& mount) {
  return std::string(
             "a small file system for the temporary directory needs root's right to "
             "mount one: ") +
         std::strerror(mount.error());
}

// Every test of the suite has exactly one result line, and the summary came.
void expect_all_reported(const SuiteRun& run) {
  for (const char* name : kAllTests) {
    const std::string line = std::string("test ") + name + " ... ";
    EXPECT_EQ(count_of(run.out, line + "ok\n") + count_of(run.out, line + "FAILED\n"), 1u)
        << name << "\n"
        << run.out;
  }
  EXPECT_THAT(run.out, HasSubstr("\ntest result: "));
}

struct ToolFault {
  const char* label;
  Env env;
  int exit_code;
  std::vector<std::string> in_output;
};

TEST_F(FaultsTest, AMisbehavingToolEndsInAReportedResult) {
  const ToolFault faults[] = {
      // A signal leaves no exit code: the run reads -1.
      {"crash",
       {{"FAULT_VESK_STOP", "crash"}},
       101,
       {"test golden_stop_nonexistent ... FAILED\n", "test golden_stop_all ... FAILED\n",
        "exit code mismatch for stop_nonexistent\n  left: -1\n right: 0\n"}},
      // Its marker comes a second after the tool exited, from a process
      // that holds both streams: the run waits for it.
      {"background holder",
       {{"FAULT_VESK_STOP", "background"}},
       0,
       {"test golden_stop_nonexistent ... ok\n", "test golden_stop_all ... ok\n"}},
      {"standard input closed at once",
       {{"FAULT_VESK_ALL", "close_stdin"}},
       0,
       {"test result: ok. 9 passed; 0 failed;"}},
      // A home that vanishes while the tool runs costs the cases that look
      // into it and nothing else.
      {"home deleted while running",
       {{"FAULT_VESK_ALL", "delete_home"}},
       101,
       {"test golden_stop_all ... ok\n", "test golden_deliver ... FAILED\n"}},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.label);
    const SuiteRun run = run_suite({}, fault.env);
    EXPECT_EQ(run.exit_code, fault.exit_code) << run.out << run.err;
    expect_all_reported(run);
    for (const auto& text : fault.in_output) EXPECT_THAT(run.out, HasSubstr(text));
  }
}

// Nine tests at once, each tool looking at its descriptors while the
// others' pipes are open: a pipe end leaking into another child would keep
// that pipe open and stall its reader. The suite starts with nothing but its
// standard streams, so whatever else a tool holds came from the suite.
TEST_F(FaultsTest, ChildrenSeeOnlyTheirOwnStandardStreams) {
  const SuiteRun run = run_command(workspace.redirected_suite_command(
      kCloseInheritedDescriptors, {"--test-threads", "9"}, {{"FAULT_VESK_ALL", "check_fds"}}));
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_THAT(run.out, HasSubstr("test result: ok. 9 passed; 0 failed;"));
  EXPECT_THAT(run.out, ::testing::Not(HasSubstr("inherited descriptor")));
}

// 100 MiB on each stream before a wrong exit code: the run completes with
// the short exit-code failure, and the suite's peak memory, read by the
// next tool from /proc, stays small: past a MiB, a case's streams wait in
// scratch files.
TEST_F(FaultsTest, AHundredMegabytesOnEachStreamCompleteWithBoundedMemory) {
  const fs::path observed = workspace.path() / "observed";
  const SuiteRun run = run_suite({"--test-threads", "1", "golden_list_empty", "golden_unknown_cmd"},
                                 {{"FAULT_VESK_LIST", "flood,wrong_exit"},
                                  {"FAULT_VESK_FOOBAR", "observe"},
                                  {"FAULT_VESK_OBSERVE_FILE", observed.string()}});
  EXPECT_EQ(run.exit_code, 101);
  EXPECT_THAT(run.out, HasSubstr("test golden_list_empty ... FAILED\n"));
  EXPECT_THAT(run.out, HasSubstr("exit code mismatch for list_empty\n  left: 3\n right: 0\n"));
  EXPECT_THAT(run.out, HasSubstr("test golden_unknown_cmd ... ok\n"));
  EXPECT_LT(run.out.size(), 64u * 1024) << "the output went into the report";

  std::istringstream line(read_file(observed));
  std::size_t descriptors = 0, peak_kb = 0, zombies = 0;
  ASSERT_TRUE(line >> descriptors >> peak_kb >> zombies) << read_file(observed);
#ifndef E2E_THREAD_SANITIZER
  // ThreadSanitizer's shadow memory counts in the figure several times over.
  EXPECT_LT(peak_kb, 64u * 1024) << "the outputs were held";
#endif
}

// A tool that prints more than the suite may hold (a real limit on its
// address space): the stream cannot be kept, and the test fails naming it,
// where it once compared as empty and passed.
TEST_F(FaultsTest, AStreamThatCannotBeKeptFailsItsTest) {
  if (!e2e::kAddressSpaceLimitsHold) {
    GTEST_SKIP() << "a sanitizer's runtime reserves more address space than the limit allows";
  }
  const std::vector<std::string> args = {"--test-threads", "1", "golden_list_empty"};
  const auto ulimit = e2e::smallest_passing_limit([&](const std::string& limit) {
    return run_command(workspace.redirected_suite_command(limit, args)).exit_code == 0;
  });
  if (!ulimit) GTEST_SKIP() << "the suite does not pass under any of the limits tried";
  const SuiteRun run = run_command(workspace.redirected_suite_command(
      *ulimit, args, {{"FAULT_VESK_LIST", "flood"}, {"FAULT_VESK_FLOOD_MB", "128"}}));
  EXPECT_EQ(run.exit_code, 101) << *ulimit << "\n" << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("test golden_list_empty ... FAILED\n"));
  // Where the memory ran out: a chunk of the stream, or the scratch file
  // it was moving to.
  EXPECT_THAT(run.out, ::testing::ContainsRegex(e2e::kStreamNotKeptForMemory));
  EXPECT_TRUE(fs::is_empty(workspace.temp_dir())) << "a home was left behind";
}

// The temporary directory fills up while a failure text far over what the
// result documents keep in memory is spooled there: every test case stays
// in the documents, the text is cut with a note of how much is missing,
// and no error blames the result file. (It holds the tool's two streams,
// 2 MiB each, that wait there while the case compares them.)
TEST_F(FaultsTest, AFullScratchDiskCutsTheFailureTextButLosesNoTestCase) {
  const fs::path small_tmp = workspace.path() / "small_tmp";
  const auto file_system = small_file_system(small_tmp, "size=6m");
  if (file_system->error() != 0) GTEST_SKIP() << cannot_mount(*file_system);
  const fs::path result_file = workspace.path() / "results.xml";
  // 2 MiB of output where none is expected: a failure text of over 10 MiB.
  const Env env = {{"FAULT_VESK_LIST", "flood"},
                   {"FAULT_VESK_FLOOD_MB", "2"},
                   {"TMPDIR", small_tmp.string()},
                   {"TEST_RUNNER_EXPERIMENTAL", "1"}};
  Env with_result_file = env;
  with_result_file.emplace_back("XML_OUTPUT_FILE", result_file.string());
  const std::string note =
      " bytes left out here: the scratch file of the results could not take "
      "them (No space left on device (os error 28)) ...] ";
  // One test at a time, the failing one last: the full disk would fail the
  // homes of any test after it.
  const std::vector<std::string> tests = {"--test-threads", "1", "golden_cleanup_session_empty",
                                          "golden_list_empty"};
  // Shown by its start alone: the document is megabytes long.
  const auto expect_every_case = [&](const std::string& document) {
    const std::string start = document.substr(0, 400);
    EXPECT_EQ(count_of(document, "<testcase "), 2u) << start;
    EXPECT_TRUE(contains(document, "failures=\"1\" tests=\"2\"")) << start;
    EXPECT_EQ(count_of(document, note), 1u) << start;
    EXPECT_TRUE(
        document.ends_with("]]></system-out></testcase><system-out/><system-err/>"
                           "</testsuite></testsuites>\n"))
        << document.substr(document.size() - std::min<std::size_t>(document.size(), 400));
  };

  const SuiteRun pretty = run_command(workspace.suite_command(tests, with_result_file));
  EXPECT_EQ(pretty.exit_code, 101);
  EXPECT_EQ(pretty.err, "");
  EXPECT_TRUE(contains(pretty.out, "test result: FAILED. 1 passed; 1 failed;"));
  expect_every_case(read_file(result_file));

  std::vector<std::string> junit_args = {"-Z", "unstable-options", "--format", "junit"};
  junit_args.insert(junit_args.end(), tests.begin(), tests.end());
  const SuiteRun junit = run_command(workspace.suite_command(junit_args, env));
  EXPECT_EQ(junit.exit_code, 101);
  EXPECT_EQ(junit.err, "");
  expect_every_case(junit.out);
  EXPECT_TRUE(fs::is_empty(small_tmp)) << "a home was left behind";
}

// Past a MiB a case's streams wait in a scratch file in the temporary
// directory; one that cannot take them fails the case naming the stream
// and the cause, where a part of the stream would have compared as the
// whole.
TEST_F(FaultsTest, AStreamThatNoScratchFileTakesFailsItsTest) {
  const fs::path small_tmp = workspace.path() / "small_tmp";
  const auto file_system = small_file_system(small_tmp, "size=1m");
  if (file_system->error() != 0) GTEST_SKIP() << cannot_mount(*file_system);
  const SuiteRun run = run_command(workspace.suite_command(
      {"--test-threads", "1", "golden_list_empty"}, {{"FAULT_VESK_LIST", "flood"},
                                                     {"FAULT_VESK_FLOOD_MB", "2"},
                                                     {"TMPDIR", small_tmp.string()}}));
  EXPECT_EQ(run.exit_code, 101) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("test golden_list_empty ... FAILED\n"));
  EXPECT_THAT(run.out, ::testing::ContainsRegex(
                           "standard (output|error) of the run could not be kept whole \\(No "
                           "space left on device \\(os error 28\\)\\); it is not compared"));
  EXPECT_TRUE(fs::is_empty(small_tmp)) << "a home or a scratch file was left behind";
}

struct TempDirFault {
  const char* label;
  std::string kind;
  // Makes the TMPDIR in `work` and gives its path.
  fs::path (*make)(const fs::path& work);
};

bool permissions_bind(const fs::path& read_only_dir) {
  std::error_code error;
  const bool created = fs::create_directory(read_only_dir / "probe", error);
  if (created) fs::remove(read_only_dir / "probe");
  return !created;
}

TEST_F(FaultsTest, AnUnusableTempDirFailsEveryTestNamingThePath) {
  const TempDirFault faults[] = {
      {"missing", "NotFound", [](const fs::path& work) { return work / "missing"; }},
      {"a regular file", "NotADirectory",
       [](const fs::path& work) {
         std::ofstream(work / "file") << "keep";
         return work / "file";
       }},
      {"not writable", "PermissionDenied",
       [](const fs::path& work) {
         fs::create_directory(work / "read_only");
         fs::permissions(work / "read_only", fs::perms::owner_read | fs::perms::owner_exec);
         return work / "read_only";
       }},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(fault.label);
    const fs::path temp = fault.make(workspace.path());
    if (fault.kind == "PermissionDenied" && !permissions_bind(temp)) {
      // Root is not bound by directory permissions; nothing to show here.
      fs::permissions(temp, fs::perms::owner_all);
      continue;
    }
    const SuiteRun run = run_suite({}, {{"TMPDIR", temp.string()}});
    EXPECT_EQ(run.exit_code, 101);
    expect_all_reported(run);
    EXPECT_EQ(count_of(run.out, " ... FAILED\n"), 9u) << run.out;
    const std::string error =
        "called `Result::unwrap()` on an `Err` value: Custom { kind: " + fault.kind +
        ", error: PathError { path: \"" + temp.string() + "/.tmp";
    EXPECT_EQ(count_of(run.out, error), 9u) << run.out;
    if (fs::is_directory(temp)) {
      EXPECT_TRUE(fs::is_empty(temp));
      fs::permissions(temp, fs::perms::owner_all);
    } else if (fs::exists(temp)) {
      EXPECT_EQ(read_file(temp), "keep");
    }
  }
}

TEST_F(FaultsTest, StandardOutputClosedOrFullIsAnIoErrorNotACrash) {
  const char* const redirects[] = {"exec >&-", "exec >/dev/full"};
  const std::vector<std::string> modes[] = {{"--list"}, {}, {"-q"}};
  for (const char* redirect : redirects) {
    for (const auto& args : modes) {
      SCOPED_TRACE(std::string(redirect) + (args.empty() ? "" : " " + args[0]));
      const SuiteRun result = run_command(workspace.redirected_suite_command(redirect, args));
      EXPECT_EQ(result.exit_code, 101);
      EXPECT_THAT(result.err, StartsWith("error: io error when listing tests: "));
      EXPECT_EQ(count_of(result.err, "\n"), 1u) << result.err;
      EXPECT_TRUE(fs::is_empty(workspace.temp_dir()));
    }
  }
}

// `golden_vesk | head -c 1`: the reader is gone after the first byte; the
// first result comes while the two stop tests still hold their homes. The
// write fails with an I/O error instead of a signal, and the run ends only
// when every home is gone.
TEST_F(FaultsTest, AReaderThatGoesAwayIsAnIoErrorAndNoHomeIsLeft) {
  platform::Command command("bash");
  command.arg("-c")
      .arg("\"$0\" \"$@\" | head -c 1 >/dev/null; echo \"status ${PIPESTATUS[0]}\" >&2")
      .arg(FAULTS_SUITE)
      .set_env("TMPDIR", workspace.temp_dir().string())
      .set_env("FAULT_VESK_STOP", "hang")
      .set_env("FAULT_VESK_HANG_MS", "2000");
  const SuiteRun run = run_command(command);
  EXPECT_EQ(run.err,
            "error: io error when listing tests: Os { code: 32, kind: BrokenPipe, message: "
            "\"Broken pipe\" }\nstatus 101\n");
  EXPECT_TRUE(fs::is_empty(workspace.temp_dir())) << "a home was left behind";
}

// Fail-fast stops at the first failure while the stop tests still run;
// they finish unobserved, but before the process ends.
TEST_F(FaultsTest, FailFastLeavesNoHomeBehind) {
  const SuiteRun run =
      run_suite({"-Z", "unstable-options", "--fail-fast"}, {{"TEST_RUNNER_EXPERIMENTAL", "1"},
                                                            {"FAULT_VESK_LIST", "wrong_exit"},
                                                            {"FAULT_VESK_STOP", "hang"},
                                                            {"FAULT_VESK_HANG_MS", "2000"}});
  EXPECT_EQ(run.exit_code, 101);
  EXPECT_THAT(run.out, HasSubstr("test golden_list_empty ... FAILED\n"));
  EXPECT_THAT(run.out, ::testing::Not(HasSubstr("test golden_stop_all ... ")));
}

TEST_F(FaultsTest, ALogFileThatCannotBeCreatedEndsTheRunWithTheIoError) {
  const std::pair<fs::path, std::string> logs[] = {
      {workspace.path() / "missing" / "run.log", "NotFound"},
      {workspace.path(), "IsADirectory"},
  };
  for (const auto& [log, kind] : logs) {
    for (const char* mode : {"--list", "--test-threads=2"}) {
      SCOPED_TRACE(log.string() + " " + mode);
      const SuiteRun run = run_suite({mode, "--logfile", log.string()});
      EXPECT_EQ(run.exit_code, 101);
      EXPECT_THAT(run.out, StartsWith("warning: `--logfile` is deprecated"));
      EXPECT_THAT(run.err, StartsWith("error: io error when listing tests: "));
      EXPECT_THAT(run.err, HasSubstr(kind));
      EXPECT_THAT(run.out, ::testing::Not(HasSubstr(" ... ")));
    }
  }
}

}  // namespace
}  // namespace faults
