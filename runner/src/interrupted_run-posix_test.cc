// Interrupts that reach a run whose tests are in their own code, not in a
// tool run: each case runs runner_main in a child (this same executable,
// started again with the case's name in the environment) and signals it.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "golden_runner/platform/path_text.h"
#include "golden_runner/platform/temp_dir.h"
#include "golden_runner/runner/run_stop.h"
#include "golden_runner/runner/runner.h"
#include "golden_runner/runner/test.h"
#include "test_support/own_executable.h"

extern char** environ;

namespace runner {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* kCaseVariable = "INTERRUPTED_RUN_TEST_CASE";
// The file a body creates once it is going.
constexpr const char* kStartedVariable = "INTERRUPTED_RUN_TEST_STARTED";

void say_started() { std::ofstream(std::getenv(kStartedVariable)).put('\n'); }

// Stuck in its own code: nothing the runner does ends it.
void hangs() {
  say_started();
  for (;;) std::this_thread::sleep_for(1s);
}

// Returns once the runner ends its runs, as a body waiting on a tool would.
void returns_when_stopped() {
  say_started();
  while (!current_run_stop().requested()) std::this_thread::sleep_for(10ms);
}

[[maybe_unused]] const bool child_mode = [] {
  const char* name = std::getenv(kCaseVariable);
  if (name == nullptr) return false;
  std::vector<TestRecord> tests;
  if (std::string_view(name) == "hangs")
    tests.push_back(make_test("hangs_in_its_own_code", hangs, TestKind::integration));
  if (std::string_view(name) == "returns") {
    tests.push_back(make_test("returns_when_stopped", returns_when_stopped, TestKind::integration));
  }
  if (tests.empty()) std::exit(3);
  runner_main({"interrupted_run_test"}, std::move(tests));
  std::exit(0);
}();

// The child runner: its standard error goes to `stderr_fd`.
class Child {
 public:
  Child(const char* test_case, const fs::path& started, int stderr_fd) {
    const std::string program = platform::path_text(test_support::own_executable());
    std::vector<std::string> env_text{
        std::string(kCaseVariable) + "=" + test_case,
        std::string(kStartedVariable) + "=" + platform::path_text(started)};
    for (char** entry = environ; *entry != nullptr; ++entry) env_text.emplace_back(*entry);
    std::vector<char*> envp;
    for (auto& entry : env_text) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, stderr_fd, STDERR_FILENO);
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    ::posix_spawn_file_actions_destroy(&actions);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  pid_t pid() const { return pid_; }
  bool running() const {
    siginfo_t info = {};
    return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }

  // Its wait status; one that does not end in a minute is killed (status
  // SIGKILL, which no case expects).
  int wait() {
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
};

bool appears(const fs::path& file) {
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  while (!fs::exists(file)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

std::string read_text(const fs::path& file) {
  std::ostringstream text;
  text << std::ifstream(file).rdbuf();
  return text.str();
}

class InterruptedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    auto made = platform::TempDir::create();
    ASSERT_TRUE(made.ok()) << made.error().debug();
    dir_.emplace(std::move(made.value()));
  }
  fs::path path(const char* name) const { return dir_->path() / name; }

 private:
  std::optional<platform::TempDir> dir_;
};

// A second interrupt does not wait for ever on a body stuck in its own
// code: the process ends by the first signal, naming what it left going.
TEST_F(InterruptedRun, ALaterInterruptEndsARunWhoseTestIsStuckInItsOwnCode) {
  const int errors = ::open(path("stderr").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(errors, 0);
  Child child("hangs", path("started"), errors);
  ::close(errors);
  ASSERT_GT(child.pid(), 0);
  ASSERT_TRUE(appears(path("started")));
  ::kill(child.pid(), SIGINT);
  // The first one waits for the body, which never returns.
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(child.running());
  ::kill(child.pid(), SIGTERM);
  const int status = child.wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
  EXPECT_EQ(read_text(path("stderr")),
            "error: interrupted by SIGINT; tests still running: hangs_in_its_own_code\n"
            "note: ended without waiting for hangs_in_its_own_code; what they made may be left\n");
}

// Standard error is a full pipe that nobody reads: the line cannot be
// written, and the process still ends by the signal.
TEST_F(InterruptedRun, AnInterruptEndsTheRunWhenTheLineCannotBeWritten) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  ASSERT_GT(::fcntl(pipe_fds[1], F_SETPIPE_SZ, 4096), 0);
  const int full = ::fcntl(pipe_fds[1], F_GETPIPE_SZ);
  ASSERT_EQ(::fcntl(pipe_fds[1], F_SETFL, O_NONBLOCK), 0);
  const std::string filler(static_cast<std::size_t>(full), 'x');
  ASSERT_EQ(::write(pipe_fds[1], filler.data(), filler.size()), full);
  ASSERT_EQ(::fcntl(pipe_fds[1], F_SETFL, 0), 0);
  Child child("returns", path("started"), pipe_fds[1]);
  ::close(pipe_fds[1]);
  ASSERT_GT(child.pid(), 0);
  ASSERT_TRUE(appears(path("started")));
  ::kill(child.pid(), SIGINT);
  const int status = child.wait();
  ::close(pipe_fds[0]);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
}

}  // namespace
}  // namespace runner
