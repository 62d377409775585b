/*
 * Starts small helper programs through run() and checks what comes back: exit codes, start errors,
 * output bytes, and the arguments, environment, descriptors and signal actions that the child saw.
 * A helper answers on its standard streams, and a test compares that text with what it expects.
 * Several tests change or count state that the whole process shares, such as PATH, open
 * descriptors, signal actions and children. They restore it or compare it before and after, so
 * they must not run at the same time within one process.
 */
#include "golden_runner/platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "test_support/child_helpers.h"

namespace platform {
namespace {

using test_support::helper;
using test_support::run_ok;

// Reading stops at the first text that is not a number: "0\n1\n2\n" gives {0, 1, 2}, and empty
// text gives an empty set.
std::set<int> parse_fd_lines(const std::string& text) {
  std::set<int> fds;
  std::istringstream lines(text);
  for (int fd = 0; lines >> fd;) fds.insert(fd);
  return fds;
}

// This process's open descriptors; with `inheritable_only`, only those a
// child inherits (no close-on-exec).
std::set<int> own_fds(bool inheritable_only) {
  std::set<int> fds;
  DIR* listing = ::opendir("/proc/self/fd");
  if (listing == nullptr) return fds;
  // Listing the directory takes a descriptor itself, which is gone again on return; it is left out
  // of the result.
  const int listing_fd = ::dirfd(listing);
  while (const dirent* entry = ::readdir(listing)) {
    if (entry->d_name[0] == '.') continue;
    const int fd = std::atoi(entry->d_name);
    if (fd == listing_fd) continue;
    if (inheritable_only && (::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0) continue;
    fds.insert(fd);
  }
  ::closedir(listing);
  return fds;
}

// waitpid fails with ECHILD only when this process has no child at all. A result of 0 would mean
// that one is still running, and a process id that one had ended without being collected.
void expect_no_child_left() {
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST(Run, ReportsExitCodesAndDeathBySignal) {
  // 255 is the largest code an exit status carries; a child ended by a signal has no exit code and
  // reports -1.
  struct Case {
    std::string argument;
    int exit_code;
  } cases[] = {{"0", 0}, {"1", 1}, {"255", 255}, {"signal", -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(run_ok(Command(helper("child_exit")).arg(c.argument)).exit_code, c.exit_code)
        << c.argument;
  }
  expect_no_child_left();
}

TEST(Run, ProgramThatCannotStartIsAnOsError) {
  struct Case {
    std::string program;
    std::string debug;
  } cases[] = {
      {"/nonexistent-dir/child_exit",
       R"(Os { code: 2, kind: NotFound, message: "No such file or directory" })"},
      {"no-such-program-on-path",
       R"(Os { code: 2, kind: NotFound, message: "No such file or directory" })"},
      {PLATFORM_HELPER_DIR,
       R"(Os { code: 13, kind: PermissionDenied, message: "Permission denied" })"},
  };
  // A failed start must give back every pipe end it opened, so the set of descriptors is the same
  // afterwards.
  const std::set<int> fds_before = own_fds(false);
  for (const auto& c : cases) {
    const Result<RunOutput> result = run(Command(c.program));
    ASSERT_FALSE(result.ok()) << c.program;
    EXPECT_EQ(result.error().debug(), c.debug) << c.program;
  }
  EXPECT_EQ(own_fds(false), fds_before);
  expect_no_child_left();
}

// A zero byte ends a C string, so "a\0b" would arrive as "a". The first '=' ends a variable's
// name, so "A=B" set to "c" would be read as A with the value "B=c". The explicit length 3 keeps
// the zero byte in the string.
TEST(Run, RejectsWhatCannotReachTheChildIntact) {
  const Command commands[] = {
      Command(helper("child_args")).arg(std::string("a\0b", 3)),
      Command(helper("child_args")).set_env("NAME", std::string("x\0y", 3)),
      Command(helper("child_args")).set_env("A=B", "c"),
      Command(helper("child_args")).set_env("", "c"),
  };
  for (const Command& command : commands) {
    const Result<RunOutput> result = run(command);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind(), ErrorKind::InvalidInput) << result.error().debug();
  }
}

TEST(Run, FindsABareNameOnPath) {
  const char* old_path = std::getenv("PATH");
  const std::string saved = old_path != nullptr ? old_path : "";
  ::setenv("PATH", (std::string(PLATFORM_HELPER_DIR) + ":" + saved).c_str(), 1);
  // Checked only after PATH is put back, since a failing ASSERT leaves the test at once.
  const Result<RunOutput> result = run(Command("child_exit").arg("7"));
  ::setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(result.ok()) << result.error().debug();
  EXPECT_EQ(result.value().exit_code, 7);
}

TEST(Run, PassesArgumentsUnchanged) {
  const std::vector<std::string> args = {"two words",   "\"double\"", "'single'",   "",
                                         "back\\slash", "$HOME *",    "line\nbreak"};
  Command command(helper("child_args"));
  std::string expected;
  for (const std::string& arg : args) {
    command.arg(arg);
    // A zero byte is the one byte no argument can hold, so as an end mark it keeps the empty
    // argument and the one with a line break distinct.
    expected += arg + '\0';
  }
  EXPECT_EQ(run_ok(command).stdout_bytes, expected);
}

TEST(Run, AppliesEnvironmentSettingsInOrderToTheChildOnly) {
  const std::string parent_home = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
  const std::string parent_path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  ASSERT_EQ(std::getenv("PROCESS_TEST_VALUE"), nullptr);

  // The later of two settings for one name wins, and PATH, which is not set here, comes through
  // from this process.
  const RunOutput output = run_ok(Command(helper("child_env"))
                                      .arg("PROCESS_TEST_VALUE")
                                      .arg("HOME")
                                      .arg("PATH")
                                      .arg("PROCESS_TEST_UNSET")
                                      .set_env("PROCESS_TEST_VALUE", "first")
                                      .set_env("HOME", "/replaced home")
                                      .set_env("PROCESS_TEST_VALUE", "second"));
  EXPECT_EQ(output.stdout_bytes, std::string("PROCESS_TEST_VALUE=second") + '\0' +
                                     "HOME=/replaced home" + '\0' + "PATH=" + parent_path + '\0' +
                                     "PROCESS_TEST_UNSET unset" + '\0');
  EXPECT_EQ(std::getenv("PROCESS_TEST_VALUE"), nullptr);
  EXPECT_EQ(std::getenv("HOME") != nullptr ? std::getenv("HOME") : "", parent_home);
}

// A write end of the input pipe left open would keep the child waiting, and this test would hang.
TEST(Run, ChildReadsEndOfInputAtOnce) {
  EXPECT_EQ(run_ok(Command(helper("child_stdin"))).stdout_bytes, "0");
}

TEST(Run, DrainsBothStreamsBeyondAPipesCapacity) {
  // Far more than the 64 KiB a Linux pipe holds by default: reading one stream to its end before
  // the other would leave both sides blocked.
  const std::size_t size = (1 << 20) + 3;
  const RunOutput output = run_ok(Command(helper("child_flood")).arg(std::to_string(size)));
  EXPECT_EQ(output.exit_code, 0);
  ASSERT_EQ(output.stdout_bytes.size(), size);
  ASSERT_EQ(output.stderr_bytes.size(), size);
  // The periods 251 and 241 differ from each other and do not divide a power of two, so swapped
  // streams or a lost block show up. Losing 4096 bytes would shift the first pattern by 80.
  for (std::size_t i = 0; i < size; ++i) {
    ASSERT_EQ(static_cast<unsigned char>(output.stdout_bytes[i]), i % 251) << "stdout byte " << i;
    ASSERT_EQ(static_cast<unsigned char>(output.stderr_bytes[i]), i % 241) << "stderr byte " << i;
  }
}

// The run lasts until the last holder of the streams closes them, while the exit code is that of
// the child itself.
TEST(Run, WaitsForABackgroundProcessThatHoldsTheStreams) {
  const RunOutput output = run_ok(Command(helper("child_background")));
  EXPECT_EQ(output.exit_code, 0);
  EXPECT_EQ(output.stdout_bytes, "started\nfinished\n");
  EXPECT_EQ(output.stderr_bytes, "background done\n");
}

TEST(Run, KeepsBytesThatAreNotUtf8) {
  const std::string out = "\xFF\xFE ok \xC3";
  const std::string err = "\x80 err \xED\xA0\x80";
  const RunOutput output = run_ok(Command(helper("child_write")).arg(out).arg(err));
  EXPECT_EQ(output.stdout_bytes, out);
  EXPECT_EQ(output.stderr_bytes, err);
}

TEST(Run, ConcurrentChildrenGetOnlyTheirOwnStreams) {
  // A child holds 0, 1 and 2 and nothing else: never a pipe end of a run on
  // another thread, nor a descriptor this process opened without
  // close-on-exec (as a stream library does) or inherited itself.
  const int inheritable = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(inheritable, 0);
  // Shows that the descriptor really would be inherited; otherwise its absence in the child would
  // prove nothing.
  ASSERT_TRUE(own_fds(true).contains(inheritable));
  const std::set<int> expected{0, 1, 2};
  const std::set<int> fds_before = own_fds(false);

  constexpr int kThreads = 4;
  constexpr int kRunsPerThread = 15;
  // Sized before the threads start and not resized later: each thread appends only to its own
  // element, so no lock is needed.
  std::vector<std::vector<std::set<int>>> seen(kThreads);
  {
    // Leaving this block joins the threads, so that the results are complete before they are read.
    std::vector<std::jthread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&seen, t] {
        for (int i = 0; i < kRunsPerThread; ++i) {
          const Result<RunOutput> result = run(Command(helper("child_fds")));
          // A failed run is kept as an empty set, which differs from {0, 1, 2} and fails the check
          // below.
          seen[t].push_back(result.ok() ? parse_fd_lines(result.value().stdout_bytes)
                                        : std::set<int>{});
        }
      });
    }
  }
  for (const auto& runs : seen) {
    for (const std::set<int>& fds : runs) EXPECT_EQ(fds, expected);
  }
  EXPECT_EQ(own_fds(false), fds_before);
  ::close(inheritable);
  expect_no_child_left();
}

// Signal actions and the blocked set of this process (on the calling
// thread), changed for a test and put back after it.
class SignalSetup {
 public:
  SignalSetup() {
    for (int i = 0; i < kCount; ++i) ::sigaction(kNumbers[i], nullptr, &saved_[i]);
    ::pthread_sigmask(SIG_BLOCK, nullptr, &saved_mask_);
  }
  ~SignalSetup() {
    for (int i = 0; i < kCount; ++i) ::sigaction(kNumbers[i], &saved_[i], nullptr);
    ::pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
  }
  SignalSetup(const SignalSetup&) = delete;
  SignalSetup& operator=(const SignalSetup&) = delete;

  static void set(int number, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    ::sigaction(number, &action, nullptr);
  }

  static constexpr int kCount = 4;
  // A signal that a test changes must be listed here, with kCount to match, or its action outlasts
  // the test.
  static constexpr int kNumbers[kCount] = {SIGUSR1, SIGUSR2, SIGPIPE, SIGHUP};

 private:
  struct sigaction saved_[kCount] = {};
  sigset_t saved_mask_{};
};

// A real handler is needed: exec resets a caught signal to its default but leaves an ignored one
// ignored.
void do_nothing(int) {}

TEST(Run, ChildKeepsIgnoredSignalsAndStartsWithTheRestAtDefaultUnblocked) {
  const SignalSetup setup;
  SignalSetup::set(SIGUSR1, SIG_IGN);
  SignalSetup::set(SIGUSR2, do_nothing);  // caught here: at its default there
  SignalSetup::set(SIGPIPE, SIG_IGN);     // at its default there all the same
  sigset_t hangup;
  ::sigemptyset(&hangup);
  ::sigaddset(&hangup, SIGHUP);
  ::pthread_sigmask(SIG_BLOCK, &hangup, nullptr);

  Command command(helper("child_signals"));
  std::string expected;
  // SIGHUP, blocked above, and SIGTERM, left alone, are both expected as "default". Where SIGUSR1
  // is 10, the first line is "10 ignored".
  for (const auto& [number, action] :
       {std::pair{SIGUSR1, "ignored"}, std::pair{SIGUSR2, "default"}, std::pair{SIGPIPE, "default"},
        std::pair{SIGHUP, "default"}, std::pair{SIGTERM, "default"}}) {
    command.arg(std::to_string(number));
    expected += std::to_string(number) + " " + action + "\n";
  }
  const RunOutput output = run_ok(command);
  EXPECT_EQ(output.exit_code, 0);
  EXPECT_EQ(output.stdout_bytes, expected);
}

}  // namespace
}  // namespace platform
