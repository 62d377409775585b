// The protocol end to end where it needs POSIX processes (a kill of the
// suite's process group, a pseudo-terminal) or libxml2 (the result file
// checked against the JUnit schema): the result file after a kill while a
// tool hangs, and NO_COLOR.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "protocol_sandbox.h"
#include "test_support/xml_check.h"

extern char** environ;

namespace protocol {
namespace {

// The document at `file` validates against the JUnit schema.
::testing::AssertionResult valid_junit(const fs::path& file) {
  return runner::test_support::is_valid_junit(e2e::read_file(file));
}

// The environment of this process with `added` set on top, for posix_spawn.
class SpawnEnvironment {
 public:
  explicit SpawnEnvironment(const Env& added) {
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      const std::string name = text.substr(0, text.find('='));
      bool replaced = false;
      for (const auto& [key, value] : added) replaced = replaced || key == name;
      if (!replaced) texts_.push_back(text);
    }
    for (const auto& [key, value] : added) texts_.push_back(key + "=" + value);
    for (std::string& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
  }
  char** get() { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

// Starts the suite in a process group of its own with standard output and
// standard error on `output_fd`; gives its process id.
pid_t spawn_suite(const std::vector<std::string>& args, const Env& env, int output_fd) {
  std::vector<std::string> texts = {kSuite.string()};
  texts.insert(texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  SpawnEnvironment environment(env);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, output_fd, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = -1;
  const int error =
      posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environment.get());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  EXPECT_EQ(error, 0) << "cannot start the suite";
  return error == 0 ? pid : -1;
}

int wait_for_exit(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits up to a generous bound for `condition`; gives whether it came true.
template <class Condition>
bool eventually(Condition condition) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (std::chrono::steady_clock::now() < give_up) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST_F(ProtocolTest, ResultFileOfANormalRunIsValid) {
  const fs::path xml = path("results.xml");
  const SuiteRun run = run_suite({}, {{"XML_OUTPUT_FILE", xml.string()}});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(valid_junit(xml));
}

TEST_F(ProtocolTest, KilledRunLeavesAResultFileOfTheFinishedTestsAndTheMarker) {
  const fs::path xml = path("results.xml");
  const fs::path marker = path("premature_exit");
  const fs::path output = path("output");
  const int output_fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(output_fd, 0);
  // golden_list_empty's run of the tool hangs; the eight others finish.
  const pid_t suite = spawn_suite({"--test-threads", "2"},
                                  {{"TMPDIR", system_tmp().string()},
                                   {"TEST_TMPDIR", test_tmp().string()},
                                   {"XML_OUTPUT_FILE", xml.string()},
                                   {"TEST_PREMATURE_EXIT_FILE", marker.string()},
                                   {"FAKE_VESK_LIST_ACTION", "hang"},
                                   {"FAKE_VESK_HANG_MS", "100000"}},
                                  output_fd);
  close(output_fd);
  ASSERT_GT(suite, 0);
  const bool eight_finished =
      eventually([&] { return junit_tests(e2e::read_file(xml)).size() == 8; });
  // While the tool hangs, its home is under TEST_TMPDIR.
  const auto homes = std::distance(fs::directory_iterator(test_tmp()), fs::directory_iterator());
  kill(-suite, SIGKILL);
  wait_for_exit(suite);
  ASSERT_TRUE(eight_finished) << e2e::read_file(output);

  EXPECT_EQ(homes, 1);
  EXPECT_TRUE(fs::is_empty(system_tmp()));
  EXPECT_TRUE(fs::exists(marker)) << "a killed runner leaves its marker";
  EXPECT_TRUE(valid_junit(xml)) << "the document so far is whole";
  std::set<std::string> finished = kAllTests;
  finished.erase("golden_list_empty");
  EXPECT_EQ(junit_tests(e2e::read_file(xml)), finished);
  // Its counts are those of the elements it holds, not of the whole run.
  EXPECT_TRUE(e2e::contains(e2e::read_file(xml), "failures=\"0\" tests=\"8\" skipped=\"0\""))
      << e2e::read_file(xml);
}

TEST_F(ProtocolTest, ARunSettingOrVeskBinaryThatIsNotTextCountsAsUnset) {
  // The run settings and VESK_BINARY keep their documented rule: the
  // default applies (here: the default tool, which passes).
  const char* const names[] = {
      "TEST_RUNNER_NOCAPTURE",        "TEST_RUNNER_THREADS",
      "TEST_RUNNER_EXPERIMENTAL",     "TEST_RUNNER_SHUFFLE",
      "TEST_RUNNER_SHUFFLE_SEED",     "TEST_RUNNER_TIME_UNIT",
      "TEST_RUNNER_TIME_INTEGRATION", "TEST_RUNNER_TIME_DOC",
      "TEST_RUNNER_BACKTRACE",        "VESK_BINARY",
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const SuiteRun run = run_suite({}, {{name, "ok\xff\x1b"}});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_TRUE(e2e::contains(run.out, "test result: ok. 9 passed")) << run.out;
  }
  EXPECT_TRUE(fs::is_empty(system_tmp()));
}

TEST_F(ProtocolTest, ASettingThatIsNotTextStopsTheSuiteAtStartNamingIt) {
  // Every other setting the runner and the suite read; the value is shown
  // escaped, never raw (a terminal would take the escape byte).
  const char* const names[] = {
      "TEST_RUNNER_LIST_DETAILS",
      "NO_COLOR",
      "TEST_TOTAL_SHARDS",
      "TEST_SHARD_INDEX",
      "TEST_SHARD_STATUS_FILE",
      "XML_OUTPUT_FILE",
      "TEST_PREMATURE_EXIT_FILE",
      "TESTBRIDGE_TEST_ONLY",
      "GOLDEN_VESK_BLESS",
      "GOLDEN_VESK_RUN_TIMEOUT",
      "TEST_TMPDIR",
      "TEST_RUNNER_REPEAT",
      "TEST_RUNNER_FLAKY",
      "TEST_RUNNER_FAIL_IF_EMPTY",
  };
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const SuiteRun run = run_suite({}, {{name, "ok\xff\x1b"}});
    EXPECT_EQ(run.exit_code, 101);
    EXPECT_EQ(run.err,
              std::string("error: ") + name + " is not valid UTF-8 text: \"ok\\xFF\\u{1b}\"\n");
    EXPECT_EQ(run.out, "");
  }
  EXPECT_TRUE(fs::is_empty(system_tmp()));
}

// Runs one passing case with standard output on a pseudo-terminal and
// gives everything written there.
std::string terminal_output(const std::vector<std::string>& args, const Env& env) {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return {};
  }
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  Env full_env = env;
  full_env.emplace_back("TERM", "xterm-256color");
  const pid_t suite = spawn_suite(args, full_env, slave);
  close(slave);
  std::string text;
  char buffer[4096];
  // Reading ends with EIO once the suite, the last holder of the slave, ends.
  for (ssize_t got; (got = read(master, buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(master);
  EXPECT_EQ(wait_for_exit(suite), 0) << text;
  return text;
}

TEST_F(ProtocolTest, NoColorTurnsOffAutomaticColourButNotAnExplicitRequest) {
  const Env no_color = {{"NO_COLOR", "1"}, {"TMPDIR", system_tmp().string()}};
  const Env plain = {{"NO_COLOR", ""}, {"TMPDIR", system_tmp().string()}};
  const std::string escape = "\x1b[";

  const std::string coloured = terminal_output({"golden_list_empty"}, plain);
  EXPECT_NE(coloured.find(escape), std::string::npos)
      << "on a terminal the report is coloured (an empty NO_COLOR does not count)";
  const std::string uncoloured = terminal_output({"golden_list_empty"}, no_color);
  EXPECT_NE(uncoloured.find("test golden_list_empty ... ok"), std::string::npos) << uncoloured;
  EXPECT_EQ(uncoloured.find(escape), std::string::npos) << uncoloured;
  const std::string forced = terminal_output({"--color", "always", "golden_list_empty"}, no_color);
  EXPECT_NE(forced.find(escape), std::string::npos) << forced;
}

}  // namespace
}  // namespace protocol
