/*
 * Drives LogFile against real files: each test gets its own temporary directory, creates a log in
 * it, and, where creation should succeed, reads the file back as raw bytes and compares the whole
 * text. The log object is still open at each read, so the comparisons hold only if a write has
 * reached the file by the time it returns. SetUp must run before a test body uses `dir_`, and
 * TearDown removes the directory with all it holds.
 */
#include "log_file.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "golden_runner/platform/path_text.h"

namespace runner {
namespace {

using std::chrono::milliseconds;

// A directory of its own for each test, removed afterwards.
class LogFileTest : public ::testing::Test {
 protected:
  // The test's name and a clock count go into the directory name, so that repeated or parallel
  // runs do not meet each other's files.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("log_file_test_") + info->name() + "_" +
            std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Binary mode keeps line breaks as they were written; text mode on Windows would turn "\r\n"
  // into "\n" before the comparison. A file that cannot be opened reads as empty text.
  std::string read(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

  std::filesystem::path dir_;
};

// Without a second argument the message stays unset, which gives "ignored NAME" instead of
// "ignored: MSG NAME".
TestRecord record(std::string name, std::optional<std::string> ignore_message = std::nullopt) {
  TestRecord r;
  r.name = std::move(name);
  r.ignore_message = std::move(ignore_message);
  return r;
}

TEST_F(LogFileTest, WritesOneLinePerResultAndPerListedTest) {
  const auto path = dir_ / "run.log";
  auto log = LogFile::create(path.string());
  ASSERT_TRUE(log.ok()) << log.error().debug();

  BenchFigures figures;
  figures.median_ns = 1200;
  figures.deviation_ns = 30;
  TestOutcome bench;
  bench.kind = TestOutcome::Kind::bench;
  bench.bench = figures;

  struct Line {
    TestRecord record;
    TestOutcome outcome;
    std::optional<Duration> duration;
  };
  // The durations show the fixed three decimals: 125 ms becomes <0.125s> and 1500 ms becomes
  // <1.500s>, while nullopt leaves the suffix out.
  const Line lines[] = {
      {record("golden_list_empty"), TestOutcome::ok(), milliseconds(125)},
      {record("golden_setup"), TestOutcome::failed(), std::nullopt},
      {record("golden_deliver"), TestOutcome::failed_with("panicked after reporting success"),
       std::nullopt},
      {record("golden_stop_all"), TestOutcome::time_limit_failed(), milliseconds(1500)},
      {record("golden_unknown_cmd"), TestOutcome::ignored(), std::nullopt},
      {record("golden_deliver_no_target", "needs bash"), TestOutcome::ignored(), std::nullopt},
      {record("speed"), bench, std::nullopt},
  };
  for (const Line& line : lines) {
    ASSERT_TRUE(log.value().write_result(line.record, line.outcome, line.duration).ok());
  }
  ASSERT_TRUE(log.value().write_listed("test", record("golden_setup")).ok());

  EXPECT_EQ(read(path),
            "ok golden_list_empty <0.125s>\n"
            "failed golden_setup\n"
            "failed: panicked after reporting success golden_deliver\n"
            "failed (time limit exceeded) golden_stop_all <1.500s>\n"
            "ignored golden_unknown_cmd\n"
            "ignored: needs bash golden_deliver_no_target\n"
            "median 1200 ns, deviation 30 ns speed\n"
            "test golden_setup\n");
}

TEST_F(LogFileTest, CreateEmptiesAnExistingFile) {
  const auto path = dir_ / "run.log";
  // The temporary stream closes at the end of this statement, so the old text is on file before
  // create opens it.
  std::ofstream(path) << "left over from an earlier run\n";
  auto log = LogFile::create(path.string());
  ASSERT_TRUE(log.ok());
  EXPECT_EQ(read(path), "");
}

TEST_F(LogFileTest, ANameBeyondAsciiOpensThatVeryFile) {
  // On Windows a name that the ANSI code page cannot hold.
  const std::filesystem::path name(u8"r\u00e9sum\u00e9 \u2713.log");
  auto log = LogFile::create(platform::path_text(dir_ / name));
  ASSERT_TRUE(log.ok()) << log.error().debug();
  ASSERT_TRUE(log.value().write_listed("test", record("golden_setup")).ok());
  EXPECT_EQ(read(dir_ / name), "test golden_setup\n");
  // Lists the directory to show that no second file appeared under a mangled name; the
  // default-constructed iterator is the end of the range.
  const std::vector<std::filesystem::path> entries{std::filesystem::directory_iterator(dir_),
                                                   std::filesystem::directory_iterator()};
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].filename(), name);
}

TEST_F(LogFileTest, CreateInAMissingDirectoryFails) {
  // "missing" is never made, so create has to report the absent parent directory, not make it.
  auto log = LogFile::create((dir_ / "missing" / "run.log").string());
  ASSERT_FALSE(log.ok());
  EXPECT_EQ(log.error().kind(), platform::ErrorKind::NotFound);
}

}  // namespace
}  // namespace runner
