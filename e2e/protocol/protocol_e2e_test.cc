// The protocol through which CI systems drive test programs, end to end on
// a copy of the suite: shards, the result file (also after a kill while a
// tool hangs), the premature-exit marker, TEST_TMPDIR and NO_COLOR.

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
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "files.h"
#include "platform/process.h"
#include "platform/temp_dir.h"
#include "suite_run.h"
#include "test_support/xml_check.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using e2e::Env;
using e2e::read_file;
using e2e::SuiteRun;

const fs::path kSuite = PROTOCOL_SUITE;

const std::set<std::string> kAllTests(std::begin(e2e::kAllTests), std::end(e2e::kAllTests));

// The names of the tests that a pretty report or a JUnit document names.
std::set<std::string> names_in(const std::string& text, const std::regex& pattern) {
  std::set<std::string> names;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
    names.insert((*it)[1].str());
  }
  return names;
}
std::set<std::string> reported_tests(const std::string& report) {
  return names_in(report, std::regex("test (golden_[a-z_]+) \\.\\.\\. "));
}
std::set<std::string> junit_tests(const std::string& document) {
  return names_in(document, std::regex("<testcase classname=\"integration\" name=\"([a-z_]+)\""));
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

class ProtocolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = platform::TempDir::create();
    ASSERT_TRUE(created.ok()) << created.error().debug();
    work_.emplace(std::move(created).value());
    fs::create_directory(system_tmp());
    fs::create_directory(test_tmp());
  }

  fs::path path(const char* name) const { return work_->path() / name; }
  // The suite's TMPDIR and the harness's TEST_TMPDIR.
  fs::path system_tmp() const { return path("tmp"); }
  fs::path test_tmp() const { return path("test_tmp"); }

  SuiteRun run_suite(const std::vector<std::string>& args, Env env) const {
    platform::Command command(kSuite.string());
    for (const auto& arg : args) command.arg(arg);
    command.set_env("TMPDIR", system_tmp().string());
    for (auto& [key, value] : env) command.set_env(std::move(key), std::move(value));
    return e2e::run_command(command);
  }

  // The document at `file` validates against the JUnit schema.
  static ::testing::AssertionResult valid_junit(const fs::path& file) {
    return runner::test_support::is_valid_junit(read_file(file));
  }

  std::optional<platform::TempDir> work_;
};

TEST_F(ProtocolTest, ThreeShardsRunDisjointPartsThatMakeUpTheSuite) {
  std::set<std::string> union_of_shards;
  for (const char* index : {"0", "1", "2"}) {
    const fs::path status = path("status");
    fs::remove(status);
    const SuiteRun run = run_suite({}, {{"TEST_TOTAL_SHARDS", "3"},
                                        {"TEST_SHARD_INDEX", index},
                                        {"TEST_SHARD_STATUS_FILE", status.string()}});
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_TRUE(fs::exists(status)) << "shard " << index;
    const std::set<std::string> shard = reported_tests(run.out);
    EXPECT_EQ(shard.size(), 3u) << run.out;
    EXPECT_NE(run.out.find("6 filtered out"), std::string::npos) << run.out;
    for (const std::string& name : shard) {
      EXPECT_TRUE(union_of_shards.insert(name).second) << name << " ran in two shards";
    }
  }
  EXPECT_EQ(union_of_shards, kAllTests);
}

TEST_F(ProtocolTest, InvalidSettingsStopBeforeAnyTestRuns) {
  const std::string missing = path("missing").string() + "/file";
  const struct {
    Env env;
    std::string error_start;
  } cases[] = {
      {{{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "3"}},
       "error: TEST_SHARD_INDEX is `3`, should be below TEST_TOTAL_SHARDS (3)\n"},
      {{{"TEST_SHARD_INDEX", "1"}},
       "error: TEST_SHARD_INDEX is set but TEST_TOTAL_SHARDS is not; sharding needs both\n"},
      {{{"TEST_PREMATURE_EXIT_FILE", missing}},
       "error: cannot create TEST_PREMATURE_EXIT_FILE `" + missing + "`: No such file"},
      {{{"XML_OUTPUT_FILE", missing}}, "error: io error when listing tests: "},
  };
  for (const auto& c : cases) {
    const SuiteRun run = run_suite({}, c.env);
    EXPECT_EQ(run.exit_code, 101) << c.error_start;
    EXPECT_TRUE(run.err.starts_with(c.error_start)) << run.err;
    EXPECT_NE(run.err.find(c.env.front().first), std::string::npos) << "names the setting";
    EXPECT_EQ(run.out.find("test golden_"), std::string::npos) << run.out;
  }
  EXPECT_TRUE(fs::is_empty(system_tmp()));
}

TEST_F(ProtocolTest, NormalRunLeavesAValidResultFileNoMarkerAndNoHomes) {
  const fs::path xml = path("results.xml");
  const fs::path marker = path("premature_exit");
  const SuiteRun run = run_suite({"--format", "terse"},
                                 {{"XML_OUTPUT_FILE", xml.string()},
                                  {"TEST_PREMATURE_EXIT_FILE", marker.string()},
                                  {"TEST_TMPDIR", test_tmp().string()},
                                  {"TESTBRIDGE_TEST_ONLY", "golden_"}});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_TRUE(run.out.starts_with("\nrunning 9 tests\n.........\n")) << run.out;
  EXPECT_TRUE(valid_junit(xml));
  EXPECT_EQ(junit_tests(read_file(xml)), kAllTests);
  EXPECT_FALSE(fs::exists(marker)) << "the marker goes when the runner ends normally";
  EXPECT_TRUE(fs::is_empty(test_tmp()));
  EXPECT_TRUE(fs::is_empty(system_tmp())) << "homes are made under TEST_TMPDIR only";
  // Nothing beside the result file: its temporary copies are renamed over it.
  EXPECT_EQ(std::distance(fs::directory_iterator(work_->path()), fs::directory_iterator()), 3);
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
                                   {"FAULT_VESK_LIST", "hang"},
                                   {"FAULT_VESK_HANG_MS", "100000"}},
                                  output_fd);
  close(output_fd);
  ASSERT_GT(suite, 0);
  const bool eight_finished = eventually([&] { return junit_tests(read_file(xml)).size() == 8; });
  // While the tool hangs, its home is under TEST_TMPDIR.
  const auto homes = std::distance(fs::directory_iterator(test_tmp()), fs::directory_iterator());
  kill(-suite, SIGKILL);
  wait_for_exit(suite);
  ASSERT_TRUE(eight_finished) << read_file(output);

  EXPECT_EQ(homes, 1);
  EXPECT_TRUE(fs::is_empty(system_tmp()));
  EXPECT_TRUE(fs::exists(marker)) << "a killed runner leaves its marker";
  EXPECT_TRUE(valid_junit(xml)) << "the document so far is whole";
  std::set<std::string> finished = kAllTests;
  finished.erase("golden_list_empty");
  EXPECT_EQ(junit_tests(read_file(xml)), finished);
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
