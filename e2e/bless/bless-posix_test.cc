// Bless mode end to end: GOLDEN_VESK_BLESS=1 rewrites exactly the golden
// files whose comparison differs, atomically, names them on standard error,
// and leaves every other check and file as it was.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "address_space_limit.h"
#include "bless_sandbox.h"

// Drives the suite binary against a fake tool steered by FAKE_VESK_* variables, then compares its
// exit status, its streams and the golden directory with what each scenario must leave behind.
// That directory is the state the scenarios work on: they seed or alter it, run the suite, and
// judge it by content, modification time or inode number. Where the suite may run to its end,
// run_suite or run_suite_after returns the collected result; the two interruption scenarios need a
// process id to signal, so they use start_suite_group and wait for the process themselves.
// Scenarios about permissions run the suite as nobody, because root is not held by permission
// bits.
extern char** environ;

namespace bless {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

const Env kBless = {{"GOLDEN_VESK_BLESS", "1"}};

// Takes its list by value, so the caller's settings stay as they were and can serve again for a
// run without blessing.
Env with_bless(Env env) {
  env.insert(env.end(), kBless.begin(), kBless.end());
  return env;
}

// Equality covers the time as well as the bytes, so a file rewritten with the same content still
// counts as changed.
struct FileState {
  std::string content;
  fs::file_time_type modified;
  bool operator==(const FileState&) const = default;
};

// Every entry of the golden directory, hidden ones included.
std::map<std::string, FileState> golden_files() {
  // Keyed by file name, so two snapshots compare equal whatever order the directory iterator
  // gives. Since hidden entries are kept, a temporary file left behind makes a snapshot differ
  // too.
  std::map<std::string, FileState> files;
  for (const auto& entry : fs::directory_iterator(kGoldenDir)) {
    files[entry.path().filename().string()] = {e2e::read_file(entry.path()),
                                               entry.last_write_time()};
  }
  return files;
}

// The lines of `text`, sorted: cases running at once name their files in
// any order.
std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Each piece keeps its line break and a last piece without one is still kept, so a missing final
  // break shows as a difference. For "a\nb" the loop finds the break at 1, stores "a\n" and moves
  // start to 2; as 2 is less than the size 3, "b" is stored after the loop.
  for (auto end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
    lines.push_back(text.substr(start, end + 1 - start));
    start = end + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  std::sort(lines.begin(), lines.end());
  return lines;
}

// An hour in the past, so that a rewrite shows in the time even within the
// same second.
void age_golden_files() {
  for (const auto& entry : fs::directory_iterator(kGoldenDir)) {
    fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
  }
}

// The map of rewritten files serves three checks: the new contents, the names expected on standard
// error, and which modification times must change. An empty map means that the run may touch
// nothing.
struct BlessCase {
  const char* label;
  std::vector<std::string> args;
  Env tool;
  std::map<std::string, std::string> rewritten;  // file name -> new content
};

TEST_F(BlessSandboxTest, RewritesExactlyTheDifferingGoldenFiles) {
  // A stop exit code of 3 rewrites two files in the first row, since both stop cases see it. The
  // last row sets the same code, but its filters leave stop_nonexistent out, so that file must
  // stay although it would differ.
  const BlessCase cases[] = {
      {"exit code only",
       {},
       {{"FAKE_VESK_STOP_EXIT", "3"}},
       {{"stop_all.exitcode", "3\n"}, {"stop_nonexistent.exitcode", "3\n"}}},
      {"standard output only",
       {},
       {{"FAKE_VESK_LIST_STDOUT", "one\r\ntwo"}},
       {{"list_empty.stdout", "one\r\ntwo"}}},
      {"both",
       {},
       {{"FAKE_VESK_LIST_EXIT", "4"}, {"FAKE_VESK_LIST_STDOUT", "x\n"}},
       {{"list_empty.exitcode", "4\n"}, {"list_empty.stdout", "x\n"}}},
      {"neither", {}, {}, {}},
      {"filters choose the cases",
       {"golden_stop_all", "golden_list"},
       {{"FAKE_VESK_STOP_EXIT", "3"}, {"FAKE_VESK_LIST_STDOUT", "x\n"}},
       {{"stop_all.exitcode", "3\n"}, {"list_empty.stdout", "x\n"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each row starts from fresh defaults, or the files blessed by the row before would count as
    // its starting point. The order matters: writing sets the times to now, so ageing comes second
    // and the snapshot last.
    write_default_golden_files();
    age_golden_files();
    auto expected = golden_files();
    std::string blessed_lines;
    for (const auto& [name, content] : c.rewritten) {
      // Only the content is replaced; the entry keeps its aged time, which the comparison after
      // the run needs as the time before it.
      expected[name].content = content;
      blessed_lines += "blessed tests/golden/vesk/" + name + "\n";
    }

    const SuiteRun run = run_suite(c.args, with_bless(c.tool));
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(sorted_lines(run.err), sorted_lines(blessed_lines));
    auto after = golden_files();
    for (auto& [name, state] : after) {
      SCOPED_TRACE(name);
      EXPECT_EQ(state.content, expected[name].content);
      const bool rewritten = c.rewritten.count(name) != 0;
      // Checked in both directions: a listed file must have a new time, and an unlisted one must
      // keep its old time even if its bytes are the same.
      EXPECT_EQ(state.modified != expected[name].modified, rewritten);
    }
    EXPECT_EQ(after.size(), expected.size()) << "a file was added or left behind";

    // The same tool without blessing passes only if the files now hold what the comparison
    // expects, down to the "\r\n" and the missing final line break of "one\r\ntwo".
    const SuiteRun again = run_suite(c.args, c.tool);
    EXPECT_EQ(again.exit_code, 0) << again.out;
  }
}

// An absent file is treated as one that differs. With a single case selected the order of the
// names is fixed, exit code before standard output, so the lines are compared unsorted.
TEST_F(BlessSandboxTest, MissingGoldenFilesAreWritten) {
  fs::remove(kGoldenDir / "list_empty.exitcode");
  fs::remove(kGoldenDir / "list_empty.stdout");
  const SuiteRun run =
      run_suite({"golden_list_empty"}, with_bless({{"FAKE_VESK_LIST_STDOUT", "a"}}));
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(run.err,
            "blessed tests/golden/vesk/list_empty.exitcode\n"
            "blessed tests/golden/vesk/list_empty.stdout\n");
  EXPECT_EQ(golden("list_empty.exitcode"), "0\n");
  EXPECT_EQ(golden("list_empty.stdout"), "a");
}

// The standard error check looks for a marker in the text, so there is no golden file that
// blessing could adjust to make it pass.
TEST_F(BlessSandboxTest, StandardErrorChecksStillFail) {
  const SuiteRun run =
      run_suite({"golden_stop_nonexistent"},
                with_bless({{"FAKE_VESK_STOP_EXIT", "5"}, {"FAKE_VESK_STOP_STDERR", "gone\n"}}));
  EXPECT_EQ(run.exit_code, 101);
  EXPECT_THAT(run.out, HasSubstr("test golden_stop_nonexistent ... FAILED\n"));
  EXPECT_THAT(
      run.out,
      HasSubstr(":\nstop_nonexistent stderr should contain 'STOPPED:nosuchid', got: gone\n"));
  // The exit code was blessed before the marker check failed.
  EXPECT_EQ(run.err, "blessed tests/golden/vesk/stop_nonexistent.exitcode\n");
  EXPECT_EQ(golden("stop_nonexistent.exitcode"), "5\n");
}

TEST_F(BlessSandboxTest, AReadOnlyGoldenDirectoryFailsClearlyAndKeepsTheFiles) {
  const auto before = golden_files();
  // Write permission is taken from the directory alone. The files keep their own bits, so the
  // refusal expected below comes from not being able to create or rename an entry there.
  fs::permissions(kGoldenDir,
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  const SuiteRun run =
      run_suite({"golden_stop_all"}, with_bless({{"FAKE_VESK_STOP_EXIT", "3"}}), As::nobody);
  // This status comes from the helper that switches to nobody when it cannot reach the program.
  // The suite never ran then, so there is nothing to judge.
  if (run.exit_code == kOutOfReach) GTEST_SKIP() << run.err;
  EXPECT_EQ(run.exit_code, 101) << run.err;
  EXPECT_THAT(run.out,
              HasSubstr(":\nFailed to bless " + (kGoldenDir / "stop_all.exitcode").string() +
                        ": Permission denied (os error 13)\n"));
  EXPECT_EQ(run.err, "");
  // Compares names, bytes and times together, which also rules out a temporary file left by the
  // failed attempt.
  EXPECT_EQ(golden_files(), before);
}

TEST_F(BlessSandboxTest, ARunWithoutAnExitCodeIsNeverBlessed) {
  // The tool dies by a signal: -1 is no exit code it gave.
  const SuiteRun run = run_suite(
      {"golden_list_empty"},
      with_bless({{"FAKE_VESK_LIST_ACTION", "signal"}, {"FAKE_VESK_LIST_STDOUT", "partial"}}));
  EXPECT_EQ(run.exit_code, 101);
  EXPECT_THAT(run.out, HasSubstr("test golden_list_empty ... FAILED\n"));
  EXPECT_THAT(run.out, HasSubstr(":\nNot blessing tests/golden/vesk/list_empty.exitcode: the tool "
                                 "ended without an exit code (killed by a signal or crashed); "
                                 "the golden file is kept\n"));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(golden("list_empty.exitcode"), "0\n");
  // "partial" differs from the empty golden file, so it would have been blessed had the missing
  // exit code not stopped the case first.
  EXPECT_EQ(golden("list_empty.stdout"), "");
}

TEST_F(BlessSandboxTest, AStreamThatCannotBeKeptIsNeverBlessed) {
  if (!e2e::kAddressSpaceLimitsHold) {
    GTEST_SKIP() << "a sanitizer's runtime reserves more address space than the limit allows";
  }
  // The search for a limit and the flooding run share these arguments, so the limit found is one
  // under which this very run passes when the tool behaves.
  const std::vector<std::string> args = {"--test-threads", "1", "golden_list_empty"};
  const auto ulimit = e2e::smallest_passing_limit(
      [&](const std::string& limit) { return run_suite_after(limit, args).exit_code == 0; });
  if (!ulimit) GTEST_SKIP() << "the suite does not pass under any of the limits tried";
  // Set only after the search: its runs are ordinary comparisons with the tool's empty output, and
  // would all fail against "kept\n".
  golden("list_empty.stdout", "kept\n");
  const SuiteRun run = run_suite_after(
      *ulimit, args,
      with_bless({{"FAKE_VESK_LIST_ACTION", "flood"}, {"FAKE_VESK_FLOOD_MB", "128"}}));
  EXPECT_EQ(run.exit_code, 101) << *ulimit << "\n" << run.out << run.err;
  // Where the memory ran out: a chunk of the stream, or the scratch file
  // it was moving to.
  EXPECT_THAT(run.out, ::testing::ContainsRegex(e2e::kStreamNotKeptForMemory));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(golden("list_empty.stdout"), "kept\n");
  EXPECT_EQ(golden("list_empty.exitcode"), "0\n");
}

TEST_F(BlessSandboxTest, ACaseWhoseEarlierRunCrashedIsNeverBlessed) {
  // The delivery case's setup dies by a signal; the delivery itself exits
  // with 1, which would otherwise be blessed.
  const SuiteRun run = run_suite(
      {"golden_deliver"},
      with_bless({{"FAKE_VESK_SETUP_ACTION", "signal"}, {"FAKE_VESK_DELIVER_EXIT", "1"}}));
  EXPECT_EQ(run.exit_code, 101);
  EXPECT_THAT(run.out, HasSubstr("test golden_deliver ... FAILED\n"));
  EXPECT_THAT(run.out, HasSubstr(":\nNot blessing tests/golden/vesk/deliver.exitcode: an earlier "
                                 "run of this case ended without an exit code (killed by a signal "
                                 "or crashed): "));
  EXPECT_THAT(run.out, HasSubstr(" setup recvr; the golden file is kept\n"));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(golden("deliver.exitcode"), "0\n");
}

TEST_F(BlessSandboxTest, AFileTheUserMayNotWriteIsNeverReplaced) {
  // A directory everyone may write, holding files only their owner (root)
  // may write: a rename would replace them, which only the directory's
  // permission allows.
  fs::permissions(kGoldenDir, fs::perms::all);
  const fs::path golden_file = kGoldenDir / "stop_all.exitcode";
  const fs::path result_file = kGoldenDir / "results.xml";
  e2e::write_file(result_file, "theirs");
  for (const fs::path& file : {golden_file, result_file}) {
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  struct stat golden_before {
  }, result_before{};
  ::stat(golden_file.c_str(), &golden_before);
  ::stat(result_file.c_str(), &result_before);

  const SuiteRun bless =
      run_suite({"golden_stop_all"}, with_bless({{"FAKE_VESK_STOP_EXIT", "3"}}), As::nobody);
  if (bless.exit_code == kOutOfReach) GTEST_SKIP() << bless.err;
  EXPECT_EQ(bless.exit_code, 101) << bless.err;
  EXPECT_THAT(bless.out, HasSubstr(":\nFailed to bless " + golden_file.string() +
                                   ": Permission denied (os error 13)\n"));
  EXPECT_EQ(bless.err, "");

  // Blessing is off here. The results file follows the same rule as a golden file, and the empty
  // standard output below shows that the refusal comes before any test is reported.
  const SuiteRun xml =
      run_suite({"golden_stop_all"}, {{"XML_OUTPUT_FILE", result_file.string()}}, As::nobody);
  EXPECT_EQ(xml.exit_code, 101);
  EXPECT_EQ(xml.out, "");
  EXPECT_EQ(xml.err, "error: cannot write XML_OUTPUT_FILE `" + result_file.string() +
                         "`: Permission denied (os error 13)\n");

  struct stat golden_after {
  }, result_after{};
  ::stat(golden_file.c_str(), &golden_after);
  ::stat(result_file.c_str(), &result_after);
  // A rename over the path would give it another inode, so equal numbers show that the file itself
  // is still there, which equal content alone would not.
  EXPECT_EQ(golden_after.st_ino, golden_before.st_ino);
  EXPECT_EQ(result_after.st_ino, result_before.st_ino);
  EXPECT_EQ(golden("stop_all.exitcode"), "0\n");
  EXPECT_EQ(e2e::read_file(result_file), "theirs");
  fs::remove(result_file);
  fs::permissions(golden_file, fs::perms::owner_write, fs::perm_options::add);
}

// The first three names differ in age only: 120 and 61 seconds are past the minute, 5 is not. The
// last two are old enough but lack the form of the swept names: "abc" has three characters where
// those have six, and "keep" has no leading dot.
TEST_F(BlessSandboxTest, AbandonedTemporaryFilesAreSweptOnceAMinuteOld) {
  const auto now = fs::file_time_type::clock::now();
  const struct {
    const char* name;
    std::chrono::seconds age;
    bool swept;
  } files[] = {
      {".list_empty.stdout.new-Ab3xZ9", std::chrono::seconds(120), true},
      {".stop_all.exitcode.new-000000", std::chrono::seconds(61), true},
      {".list_empty.stdout.new-Qq1234", std::chrono::seconds(5), false},  // a live writer's
      {".notes.new-abc", std::chrono::seconds(120), false},               // not of bless's naming
      {"keep.new-Ab3xZ9", std::chrono::seconds(120), false},
  };
  for (const auto& file : files) {
    golden(file.name, "partial");
    // Must follow the write, which sets the time to now. The ages only grow while the suite runs,
    // so the 61-second file stays over the limit and the 5-second one has some 55 seconds to
    // spare.
    fs::last_write_time(kGoldenDir / file.name, now - file.age);
  }
  // Off, nothing is touched.
  EXPECT_EQ(run_suite({"--list"}).exit_code, 0);
  for (const auto& file : files) EXPECT_TRUE(fs::exists(kGoldenDir / file.name)) << file.name;

  // Listing runs no test, so the sweep seen here belongs to starting with bless mode on, not to
  // blessing a file.
  const SuiteRun run = run_suite({"--list"}, kBless);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  for (const auto& file : files) {
    EXPECT_EQ(fs::exists(kGoldenDir / file.name), !file.swept) << file.name;
  }
}

TEST_F(BlessSandboxTest, AnInvalidSettingIsAnErrorAtStart) {
  // "1 " is refused because of its trailing blank: the value has to match as a whole.
  for (const char* value : {"yes", "2", "1 "}) {
    SCOPED_TRACE(value);
    const SuiteRun run = run_suite({"--list"}, {{"GOLDEN_VESK_BLESS", value}});
    EXPECT_EQ(run.exit_code, 101);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              std::string("error: GOLDEN_VESK_BLESS is `") + value + "`, should be 1 or 0\n");
  }
  // 0 and an empty value are off, like every other setting's empty value:
  // a difference fails as usual and nothing is rewritten.
  for (const char* value : {"0", ""}) {
    SCOPED_TRACE(value);
    const SuiteRun off = run_suite({"golden_stop_all"},
                                   {{"GOLDEN_VESK_BLESS", value}, {"FAKE_VESK_STOP_EXIT", "3"}});
    EXPECT_EQ(off.exit_code, 101);
    EXPECT_EQ(off.err, "");
    EXPECT_EQ(golden("stop_all.exitcode"), "0\n");
  }
}

// ---- An interrupted bless run -----------------------------------------------

// Starts the suite in a process group of its own, so that the suite and its
// tool can be killed at once, as an interrupt from a terminal would.
pid_t start_suite_group(const Env& env, std::vector<std::string> filters = {"golden_list_empty"},
                        const std::string& stderr_file = "/dev/null") {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  for (const auto& [key, value] : env) environment.push_back(key + "=" + value);
  std::vector<char*> envp;
  // These pointers lead into the strings of `environment`, so that list must be complete before
  // the first one is taken and must live until the spawn; a later push_back could move the
  // strings.
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = BLESS_SUITE;
  std::vector<char*> argv{program.data()};
  for (auto& filter : filters) argv.push_back(filter.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group whose number is the child's own process id, which is what lets a
  // caller signal the whole group with kill(-pid).
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  pid_t pid = -1;
  const int started =
      posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns an error number instead of setting errno. Callers must check for -1 before
  // signalling, since kill(-pid) would then address process 1.
  return started == 0 ? pid : -1;
}

TEST_F(BlessSandboxTest, AnInterruptedRunLeavesEveryGoldenFileWhole) {
  // The tool writes 2 MiB; the golden file holds something else entirely.
  std::string flood(2 * 1024 * 1024, '\0');
  // Repeats a to z, so byte 27 is 'b' (27 % 26 = 1). It has to equal the tool's flood byte for
  // byte, and it differs from the old file in length and content, so a cut or mixed file matches
  // neither.
  for (std::size_t i = 0; i < flood.size(); ++i) flood[i] = static_cast<char>('a' + i % 26);
  const std::string old_stdout(1024 * 1024, 'o');
  const Env env = with_bless({{"FAKE_VESK_LIST_ACTION", "flood"},
                              {"FAKE_VESK_LIST_EXIT", "7"},
                              {"TMPDIR", temp_dir().string()}});
  // Killed at growing delays, so that some kills land while the tool runs,
  // some while the golden files are written, and the last run ends by itself.
  for (int delay_ms = 0; delay_ms <= 420; delay_ms += 20) {
    SCOPED_TRACE(delay_ms);
    write_default_golden_files();
    golden("list_empty.stdout", old_stdout);
    const pid_t pid = start_suite_group(env);
    ASSERT_GT(pid, 0);
    const bool last = delay_ms == 420;
    if (!last) {
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      // The negative id reaches the tool along with the suite. The process is not yet reaped, so
      // its id cannot have passed to another even if the suite ended before the kill.
      kill(-pid, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);

    const std::string exit_code = golden("list_empty.exitcode");
    // Each file is judged by itself: a kill between the two replacements may leave the new exit
    // code beside the old output, and only a half-written file is wrong.
    EXPECT_TRUE(exit_code == "0\n" || exit_code == "7\n") << exit_code;
    const std::string stdout_file = golden("list_empty.stdout");
    EXPECT_TRUE(stdout_file == old_stdout || stdout_file == flood)
        << stdout_file.size() << " bytes";
    if (last) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      EXPECT_EQ(exit_code, "7\n");
      EXPECT_TRUE(stdout_file == flood);
    }
    fs::remove_all(temp_dir());  // homes of a killed run
    fs::create_directory(temp_dir());
  }
}

// The hanging stop tool keeps the run open, so the signal arrives while one case is blessed and
// the other unfinished.
TEST_F(BlessSandboxTest, AnInterruptedRunNamesTheFilesItBlessed) {
  const fs::path err = work_->path() / "stderr";
  const pid_t pid = start_suite_group(with_bless({{"FAKE_VESK_LIST_STDOUT", "new"},
                                                  {"FAKE_VESK_STOP_ACTION", "hang"},
                                                  {"TMPDIR", temp_dir().string()}}),
                                      {"golden_list_empty", "golden_stop_all"}, err.string());
  ASSERT_GT(pid, 0);
  // Interrupted once list_empty is blessed, while stop_all still runs.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Standard output is the second file blessed for a case, so its new content shows that the case
  // has got that far. The deadline turns a suite that never blesses into a failed check instead of
  // an endless wait.
  while (golden("list_empty.stdout") != "new" && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // Sent to the suite alone, unlike the group kill above, so that its own handling of the
  // interrupt is what gets tested.
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The suite must end by the signal itself and not by an ordinary exit, so that whoever started
  // it can tell that it was interrupted.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  const std::string named = e2e::read_file(err);
  EXPECT_THAT(named, HasSubstr("blessed tests/golden/vesk/list_empty.stdout\n"));
  EXPECT_THAT(named, HasSubstr("tests still running: golden_stop_all"));
}

}  // namespace
}  // namespace bless
