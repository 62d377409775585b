#pragma once

// The sandbox of the protocol tests: a copy of the suite whose tool is
// fake_vesk (correct unless asked to misbehave), a private work directory
// with the suite's temporary directory and the harness's TEST_TMPDIR in it,
// and readers of the tests that a report or a JUnit document names.

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "files.h"
#include "golden_runner/platform/process.h"
#include "golden_runner/platform/temp_dir.h"
#include "suite_run.h"

namespace protocol {

namespace fs = std::filesystem;

inline const fs::path kSuite = PROTOCOL_SUITE;

using e2e::Env;
using e2e::SuiteRun;

inline const std::set<std::string> kAllTests(std::begin(e2e::kAllTests), std::end(e2e::kAllTests));

// The names of the tests that a pretty report or a JUnit document names.
inline std::set<std::string> names_in(const std::string& text, const std::regex& pattern) {
  std::set<std::string> names;
  for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
    names.insert((*it)[1].str());
  }
  return names;
}
inline std::set<std::string> reported_tests(const std::string& report) {
  return names_in(report, std::regex("test (golden_[a-z_]+) \\.\\.\\. "));
}
inline std::set<std::string> junit_tests(const std::string& document) {
  // The result file names each case after its source.
  return names_in(document,
                  std::regex("<testcase classname=\"tests.golden_vesk.cases\" name=\"([a-z_]+)\""));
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
    e2e::set_temp_dir(command, system_tmp());
    for (auto& [key, value] : env) command.set_env(std::move(key), std::move(value));
    return e2e::run_command(command);
  }

  std::optional<platform::TempDir> work_;
};

}  // namespace protocol
