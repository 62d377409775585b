#pragma once

// The sandbox of the bless tests: a copy of the suite whose project tree
// holds fake_vesk as the tool and golden files that each test writes first.
// Runs get a private TMPDIR that must be empty again afterwards.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files.h"
#include "golden_runner/platform/temp_dir.h"
#include "suite_run.h"

namespace bless {

namespace fs = std::filesystem;
using e2e::contains;
using e2e::Env;
using e2e::SuiteRun;

inline const fs::path kSandbox = BLESS_ROOT;
inline const fs::path kGoldenDir = kSandbox / "tests/golden/vesk";

enum class As { self, nobody };
// as_nobody's status when the suite is out of the user nobody's reach.
inline constexpr int kOutOfReach = 77;

class BlessSandboxTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Golden files that fake_vesk, left alone, meets.
  static void write_default_golden_files();
  static void golden(const std::string& name, const std::string& content);
  static std::string golden(const std::string& name);

  // The suite with `args` and `env` added (TMPDIR is the work directory's).
  SuiteRun run_suite(const std::vector<std::string>& args, const Env& env = {}, As as = As::self);
  // The same, started by bash after `shell_step` (such as "ulimit -v 40000").
  SuiteRun run_suite_after(const std::string& shell_step, const std::vector<std::string>& args,
                           const Env& env = {});
  fs::path temp_dir() const { return work_->path() / "tmp"; }

  std::optional<platform::TempDir> work_;
};

}  // namespace bless
