// Every run ends cleanly: fail-fast and interrupts end the tools of the
// tests still running, an opt-in time limit ends a tool that hangs, and
// nothing is left behind: no home, no process of the tool.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "suite_driver.h"
#include "test_support/process_gone-posix.h"

extern char** environ;

namespace faults {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Generous: a busy machine must not fail these; a tool that hangs for 65 s
// still shows.
constexpr auto kPromptly = 20s;

std::vector<pid_t> pids_in(const fs::path& dir) {
  std::vector<pid_t> pids;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.find('.') == std::string::npos) pids.push_back(std::stoi(name));
  }
  return pids;
}

// Ends whatever is left, so that a failing test does not leave it running.
void expect_all_gone(const std::vector<pid_t>& pids) {
  for (const pid_t pid : pids) {
    EXPECT_TRUE(test_support::process_gone(pid)) << "tool process " << pid << " is still running";
    ::kill(pid, SIGKILL);
  }
}

class EndingsTest : public ::testing::Test {
 protected:
  EndingsTest() { fs::create_directory(pid_dir()); }

  fs::path pid_dir() const { return workspace.path() / "pids"; }

  Env with_pids(Env env) const {
    env.emplace_back("FAULT_VESK_PID_DIR", pid_dir().string());
    return env;
  }

  void expect_nothing_left() {
    EXPECT_TRUE(fs::is_empty(workspace.temp_dir())) << "a home was left behind";
    expect_all_gone(pids_in(pid_dir()));
  }

  // Waits until `count` tool processes have written their pids.
  bool wait_for_tools(std::size_t count) {
    for (int i = 0; i < 600; ++i) {
      if (pids_in(pid_dir()).size() >= count) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  Workspace workspace;
};

// How the suite is started as a process of its own.
struct SuiteStart {
  bool own_group = false;  // leads a process group, as under `timeout`
  int stdout_fd = -1;      // else a file of the workspace
  int ignored_signal = 0;  // ignored from the start, as under nohup
};

// The suite as a process of this test, to be signalled; its output goes to
// files of the workspace.
class SuiteProcess {
 public:
  SuiteProcess(const Workspace& workspace, const platform::Command& command,
               const SuiteStart& how = {})
      : out_(workspace.path() / "suite.out"), err_(workspace.path() / "suite.err") {
    std::vector<std::string> env_entries;
    for (char** entry = environ; *entry != nullptr; ++entry) env_entries.emplace_back(*entry);
    for (const auto& [key, value] : command.env) env_entries.push_back(key + "=" + value);
    std::vector<char*> envp;
    for (auto& entry : env_entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> args{command.program};
    args.insert(args.end(), command.args.begin(), command.args.end());
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (how.stdout_fd >= 0) {
      ::posix_spawn_file_actions_adddup2(&actions, how.stdout_fd, 1);
    } else {
      ::posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
    }
    ::posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    if (how.own_group) {
      ::posix_spawnattr_setpgroup(&attributes, 0);
      ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    }
    // An ignored signal stays ignored in the child: ignore it here for the
    // spawn.
    struct sigaction ignore = {}, before = {};
    ignore.sa_handler = SIG_IGN;
    if (how.ignored_signal != 0) ::sigaction(how.ignored_signal, &ignore, &before);
    if (::posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), envp.data()) != 0)
      pid_ = -1;
    if (how.ignored_signal != 0) ::sigaction(how.ignored_signal, &before, nullptr);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
  }
  SuiteProcess(const SuiteProcess&) = delete;
  SuiteProcess& operator=(const SuiteProcess&) = delete;
  ~SuiteProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      wait();
    }
  }

  pid_t pid() const { return pid_; }
  // Its wait status; a suite that hangs fails the test and is killed.
  int wait() {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + kPromptly;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the suite did not end within " << kPromptly.count() << " s";
        ::kill(pid_, SIGKILL);
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        break;
      }
      std::this_thread::sleep_for(5ms);
    }
    pid_ = -1;
    return status;
  }
  std::string out() const { return read_file(out_); }
  std::string err() const { return read_file(err_); }

 private:
  fs::path out_, err_;
  pid_t pid_ = -1;
};

TEST_F(EndingsTest, FailFastEndsTheHungToolsOfTheOtherTests) {
  // The hung tool's group holds a process that ignores SIGTERM: the group
  // is killed after the grace period although its leader has exited.
  const Env env = with_pids({{"TEST_RUNNER_EXPERIMENTAL", "1"},
                             {"FAULT_VESK_LIST", "pidfile,stubborn,hang"},
                             {"FAULT_VESK_FOOBAR", "wrong_exit"}});
  const auto start = std::chrono::steady_clock::now();
  // The failing case waits for the hung tool to start, so that the hung
  // test is surely running when the other one fails.
  const SuiteRun run = run_command(
      workspace.suite_command({"-Z", "unstable-options", "--fail-fast", "--test-threads", "2",
                               "golden_list_empty", "golden_unknown_cmd"},
                              env));
  EXPECT_LT(std::chrono::steady_clock::now() - start, kPromptly);
  EXPECT_EQ(run.exit_code, 101) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("test golden_unknown_cmd ... FAILED\n"));
  EXPECT_THAT(run.out, HasSubstr("test result: FAILED. 0 passed; 1 failed;"));
  EXPECT_EQ(count_of(run.out, "golden_list_empty ... "), 0u) << run.out;
  expect_nothing_left();
}

TEST_F(EndingsTest, AnInterruptEndsEveryToolRemovesEveryHomeAndEndsBySignal) {
  // SIGQUIT ends the suite by itself too, with a core dump, which is not
  // wanted here.
  rlimit no_core{0, 0};
  ASSERT_EQ(::setrlimit(RLIMIT_CORE, &no_core), 0);
  const std::pair<int, const char*> interrupts[] = {
      {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};
  for (const auto& [number, name] : interrupts) {
    SCOPED_TRACE(name);
    for (const pid_t pid : pids_in(pid_dir())) fs::remove(pid_dir() / std::to_string(pid));
    SuiteProcess suite(
        workspace,
        workspace.suite_command(
            {"--test-threads", "2", "golden_list_empty", "golden_stop_all"},
            with_pids({{"FAULT_VESK_LIST", "pidfile,hang"}, {"FAULT_VESK_STOP", "pidfile,hang"}})));
    ASSERT_GT(suite.pid(), 0);
    ASSERT_TRUE(wait_for_tools(2));
    const std::vector<pid_t> tools = pids_in(pid_dir());
    const auto start = std::chrono::steady_clock::now();
    // Only the suite: its tools are in groups of their own, as they would
    // be after a `kill` or `timeout` aimed at the suite alone.
    ::kill(suite.pid(), number);
    const int status = suite.wait();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kPromptly);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << status;
    EXPECT_EQ(suite.err(), std::string("error: interrupted by ") + name +
                               "; tests still running: golden_list_empty, golden_stop_all\n");
    EXPECT_THAT(suite.out(), StartsWith("\nrunning 2 tests\n"));
    EXPECT_THAT(suite.out(), ::testing::Not(HasSubstr("test result")));
    EXPECT_TRUE(fs::is_empty(workspace.temp_dir())) << "a home was left behind";
    expect_all_gone(tools);
  }
}

// At one thread the report's line of the running test is open when the
// interrupt comes: it is ended before the interrupt's own line, and the
// result file's rewrite under way leaves no temporary file.
TEST_F(EndingsTest, AnInterruptAtOneThreadEndsTheOpenTestLineFirst) {
  const fs::path result_file = workspace.path() / "results.xml";
  SuiteProcess suite(
      workspace, workspace.suite_command(
                     {"--test-threads", "1", "golden_cleanup_session_empty", "golden_list_empty"},
                     with_pids({{"FAULT_VESK_LIST", "pidfile,hang"},
                                {"XML_OUTPUT_FILE", result_file.string()}})));
  ASSERT_GT(suite.pid(), 0);
  ASSERT_TRUE(wait_for_tools(1));
  ::kill(suite.pid(), SIGINT);
  const int status = suite.wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_THAT(suite.out(), ::testing::EndsWith("test golden_list_empty ... \n"));
  EXPECT_EQ(suite.err(), "error: interrupted by SIGINT; tests still running: golden_list_empty\n");
  for (const auto& entry : fs::directory_iterator(workspace.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".results.xml.new-")) << entry.path();
  }
  EXPECT_TRUE(fs::is_empty(workspace.temp_dir())) << "a home was left behind";
}

// As `timeout -s SIG` and CI cancellations do: the signal to the suite's
// pid, then to its whole group a moment later, or a different signal
// second. The tools run in groups of their own, one with a grandchild that
// holds its streams, one with a group member that ignores SIGTERM.
TEST_F(EndingsTest, SignalsToThePidAndThenTheGroupEndCleanlyByTheFirst) {
  struct Row {
    int first;
    const char* first_name;
    int second;
  };
  const Row rows[] = {{SIGINT, "SIGINT", SIGINT},
                      {SIGTERM, "SIGTERM", SIGTERM},
                      {SIGHUP, "SIGHUP", SIGHUP},
                      {SIGINT, "SIGINT", SIGTERM}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.first_name) + " then " + std::to_string(row.second));
    for (const pid_t pid : pids_in(pid_dir())) fs::remove(pid_dir() / std::to_string(pid));
    SuiteProcess suite(
        workspace,
        workspace.suite_command({"--test-threads", "2", "golden_list_empty", "golden_stop_all"},
                                with_pids({{"FAULT_VESK_LIST", "pidfile,stubborn,hang"},
                                           {"FAULT_VESK_STOP", "pidfile,linger,hang"}})),
        {.own_group = true});
    ASSERT_GT(suite.pid(), 0);
    ASSERT_TRUE(wait_for_tools(4));
    const std::vector<pid_t> tools = pids_in(pid_dir());
    ::kill(suite.pid(), row.first);
    std::this_thread::sleep_for(3ms);
    ::kill(-suite.pid(), row.second);
    const int status = suite.wait();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == row.first) << status;
    EXPECT_EQ(suite.err(), std::string("error: interrupted by ") + row.first_name +
                               "; tests still running: golden_list_empty, golden_stop_all\n");
    EXPECT_TRUE(fs::is_empty(workspace.temp_dir())) << "a home was left behind";
    expect_all_gone(tools);
  }
}

// The reader of standard output has stopped reading: the runner's thread
// is stuck in a report write, and the interrupt still ends every tool,
// removes every home and ends the suite.
TEST_F(EndingsTest, AnInterruptActsWhileAReportWriteIsBlocked) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  // One page, filled but for the run's first line: the first result's line
  // blocks.
  ASSERT_GT(::fcntl(pipe_fds[1], F_SETPIPE_SZ, 4096), 0);
  const std::string filler(4096 - std::string("\nrunning 2 tests\n").size(), 'x');
  ASSERT_EQ(::write(pipe_fds[1], filler.data(), filler.size()),
            static_cast<ssize_t>(filler.size()));
  SuiteProcess suite(
      workspace,
      workspace.suite_command({"--test-threads", "2", "golden_list_empty", "golden_unknown_cmd"},
                              with_pids({{"FAULT_VESK_LIST", "pidfile,hang"}})),
      {.stdout_fd = pipe_fds[1]});
  ::close(pipe_fds[1]);
  ASSERT_GT(suite.pid(), 0);
  ASSERT_TRUE(wait_for_tools(1));
  // Time for the other test's result to reach the full pipe.
  std::this_thread::sleep_for(500ms);
  ::kill(suite.pid(), SIGINT);
  const int status = suite.wait();
  ::close(pipe_fds[0]);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_THAT(suite.err(), StartsWith("error: interrupted by SIGINT; tests still running: "));
  EXPECT_THAT(suite.err(), HasSubstr("golden_list_empty"));
  EXPECT_EQ(count_of(suite.err(), "\n"), 1u) << suite.err();
  expect_nothing_left();
}

// Started under nohup, or as a shell's background job: the ignored signal
// changes nothing, and the run ends as it would have.
TEST_F(EndingsTest, ASignalIgnoredAtStartStaysIgnored) {
  for (const int number : {SIGHUP, SIGINT}) {
    SCOPED_TRACE(number);
    for (const pid_t pid : pids_in(pid_dir())) fs::remove(pid_dir() / std::to_string(pid));
    SuiteProcess suite(workspace,
                       workspace.suite_command({"golden_list_empty"},
                                               with_pids({{"FAULT_VESK_LIST", "pidfile,hang"},
                                                          {"FAULT_VESK_HANG_MS", "1500"}})),
                       {.ignored_signal = number});
    ASSERT_GT(suite.pid(), 0);
    ASSERT_TRUE(wait_for_tools(1));
    ::kill(suite.pid(), number);
    const int status = suite.wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << suite.err();
    EXPECT_THAT(suite.out(), HasSubstr("test golden_list_empty ... ok\n"));
    EXPECT_EQ(suite.err(), "");
    expect_nothing_left();
  }
}

// The delivery case's best-effort `stop recvr` at its end is bounded by the
// time limit like every other run: a hung one costs the limit, not the
// suite.
TEST_F(EndingsTest, TheDeliverysCleanUpRunIsBoundedByTheTimeLimit) {
  const auto start = std::chrono::steady_clock::now();
  const SuiteRun run = run_command(workspace.suite_command(
      {"--exact", "golden_deliver"},
      with_pids({{"GOLDEN_VESK_RUN_TIMEOUT", "2"}, {"FAULT_VESK_STOP", "pidfile,hang"}})));
  EXPECT_LT(std::chrono::steady_clock::now() - start, kPromptly);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_THAT(run.out, HasSubstr("test golden_deliver ... ok\n"));
  expect_nothing_left();
}

TEST_F(EndingsTest, TheTimeLimitEndsAHungToolOrOneWhoseChildHoldsTheStreams) {
  const std::pair<const char*, const char*> faults[] = {
      {"hang", "pidfile,hang"},
      {"lingering child", "pidfile,linger"},
      {"a member of its group that ignores SIGTERM", "pidfile,stubborn,hang"}};
  for (const auto& [label, fault] : faults) {
    SCOPED_TRACE(label);
    const auto start = std::chrono::steady_clock::now();
    const SuiteRun run = run_command(workspace.suite_command(
        {"golden_list_empty", "golden_stop_all"},
        with_pids({{"GOLDEN_VESK_RUN_TIMEOUT", "3"}, {"FAULT_VESK_LIST", fault}})));
    EXPECT_LT(std::chrono::steady_clock::now() - start, kPromptly);
    EXPECT_EQ(run.exit_code, 101) << run.out << run.err;
    EXPECT_THAT(run.out, HasSubstr("test golden_list_empty ... FAILED\n"));
    EXPECT_THAT(run.out, HasSubstr("test golden_stop_all ... ok\n"));
    EXPECT_THAT(run.out, HasSubstr("failed to run vesk.sh list: Custom { kind: TimedOut, error: "
                                   "RunTimedOut { command: "));
    EXPECT_THAT(run.out, HasSubstr(" list\", limit: 3s, stdout: "));
    expect_nothing_left();
  }
}

TEST_F(EndingsTest, ARunWithinTheTimeLimitReportsAsWithoutOne) {
  const SuiteRun without = run_command(workspace.suite_command({"--test-threads", "1"}));
  const SuiteRun with = run_command(
      workspace.suite_command({"--test-threads", "1"}, {{"GOLDEN_VESK_RUN_TIMEOUT", "60"}}));
  EXPECT_EQ(with.exit_code, 0) << with.out;
  const auto without_timing = [](const std::string& out) {
    return out.substr(0, out.rfind("finished in"));
  };
  EXPECT_EQ(without_timing(with.out), without_timing(without.out));
  EXPECT_EQ(with.err, without.err);
}

TEST_F(EndingsTest, AnInvalidTimeLimitStopsTheSuiteAtStart) {
  for (const char* value : {"0", "-1", "abc", "1e999", ""}) {
    SCOPED_TRACE(value);
    const SuiteRun run =
        run_command(workspace.suite_command({}, {{"GOLDEN_VESK_RUN_TIMEOUT", value}}));
    EXPECT_EQ(run.exit_code, 101);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string("error: GOLDEN_VESK_RUN_TIMEOUT is `") + value +
                           "`, should be a positive number of seconds (such as 30 or 2.5)\n");
  }
}

}  // namespace
}  // namespace faults
