/*
 * Gives each test default golden files and a private temporary directory, then runs the suite as a
 * child process. The golden directory has a fixed path, so SetUp rewrites its defaults before a
 * test replaces some with golden(). Both run functions build a command for run_in_sandbox, which
 * runs it and checks that the temporary directory is empty again.
 */
#include "bless_sandbox.h"

#include "golden_files.h"
#include "golden_runner/platform/process.h"

namespace bless {

void BlessSandboxTest::SetUp() {
  auto created = platform::TempDir::create();
  ASSERT_TRUE(created.ok()) << created.error().debug();
  work_.emplace(std::move(created).value());
  fs::create_directory(temp_dir());
  // Open to every user: some runs drop root.
  fs::permissions(work_->path(),
                  fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
  // As with /tmp, the sticky bit lets every user create entries but not remove those of others.
  fs::permissions(temp_dir(), fs::perms::all | fs::perms::sticky_bit);
  write_default_golden_files();
}

void BlessSandboxTest::TearDown() {
  fs::permissions(kGoldenDir, fs::perms::owner_all, fs::perm_options::add);
}

void BlessSandboxTest::write_default_golden_files() {
  // Without owner access, left so by an earlier run, the writes below would fail.
  if (fs::exists(kGoldenDir))
    fs::permissions(kGoldenDir, fs::perms::owner_all, fs::perm_options::add);
  e2e::write_passing_golden_files(kGoldenDir);
  // Matches, though not as bless would write it.
  golden("setup.exitcode", " +0\r\n");
}

void BlessSandboxTest::golden(const std::string& name, const std::string& content) {
  e2e::write_file(kGoldenDir / name, content);
}

std::string BlessSandboxTest::golden(const std::string& name) {
  return e2e::read_file(kGoldenDir / name);
}

namespace {

SuiteRun run_in_sandbox(platform::Command command, const std::vector<std::string>& args,
                        const Env& env, const fs::path& temp_dir) {
  for (const auto& arg : args) command.arg(arg);
  command.set_env("TMPDIR", temp_dir.string());
  for (const auto& [key, value] : env) command.set_env(key, value);
  SuiteRun run = e2e::run_command(command);
  EXPECT_TRUE(fs::is_empty(temp_dir)) << "a home was left behind";
  return run;
}

}  // namespace

SuiteRun BlessSandboxTest::run_suite_after(const std::string& shell_step,
                                           const std::vector<std::string>& args, const Env& env) {
  platform::Command command("bash");
  // bash takes BLESS_SUITE as $0 and the arguments added later as $@. exec replaces the shell, so
  // a limit set by the step still holds for the suite and the exit status is the suite's own.
  command.arg("-c").arg(shell_step + "; exec \"$0\" \"$@\"").arg(BLESS_SUITE);
  return run_in_sandbox(std::move(command), args, env, temp_dir());
}

SuiteRun BlessSandboxTest::run_suite(const std::vector<std::string>& args, const Env& env, As as) {
  platform::Command command(as == As::nobody ? AS_NOBODY : BLESS_SUITE);
  if (as == As::nobody) command.arg(BLESS_SUITE);
  return run_in_sandbox(std::move(command), args, env, temp_dir());
}

}  // namespace bless
