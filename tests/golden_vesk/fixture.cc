#include "fixture.h"

#include <string>
#include <system_error>
#include <utility>

#include "golden_runner/platform/environment.h"
#include "golden_runner/platform/file.h"
#include "golden_runner/platform/path_text.h"
#include "golden_runner/runner/json_string.h"
#include "golden_runner/runner/test.h"
#include "golden_runner/runner/text.h"
#include "tool_file.h"

namespace golden_vesk {

namespace fs = std::filesystem;

fs::path golden_dir() { return project_root() / kGoldenDirInProject; }

golden::GoldenFiles golden_files() {
  // The suite's failure texts are fixed in the byte-list form.
  return {golden_dir(), std::string(kGoldenDirInProject), "GOLDEN_VESK_BLESS",
          golden::FailureForm::byte_lists};
}

fs::path vesk_bin() { return project_root() / "target" / "debug" / tool_file_name(); }

std::string slash_path(const fs::path& path) {
  std::string text = runner::utf8_lossy(platform::path_text(path));
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

std::string settings_text(std::string_view tool) {
  // The path is escaped so that a '"' or '\' in it cannot break the JSON;
  // an ordinary path goes in unchanged.
  const std::string live = std::string(tool) + " live";
  return "{\"env\":{\"VESK\":" + runner::json_string(tool) +
         ",\"LIVE\":" + runner::json_string(live) + "},\"hooks\":{}}";
}

namespace {

// Where homes are made: TEST_TMPDIR when a test harness names a scratch
// directory of its own there (read at every use), else the system's.
platform::Result<platform::TempDir> create_home_dir() {
  const std::optional<std::string> scratch = platform::environment_variable("TEST_TMPDIR");
  if (scratch && !scratch->empty()) {
    return platform::TempDir::create_in(platform::path_from_text(*scratch));
  }
  return platform::TempDir::create();
}

// A home left behind is worth a word, whatever the case's outcome: one line
// straight to the process's standard error (a passing case's capture is
// never shown).
void report_home_left_behind(const fs::path& home, const platform::Error& error) {
  platform::write_to_stderr("warning: the home " + runner::utf8_lossy(platform::path_text(home)) +
                            " could not be removed completely: " + error.text() + "\n");
}

}  // namespace

platform::TempDir setup_home() {
  auto created = create_home_dir();
  if (!created) runner::fail_with_error(created.error().debug());
  platform::TempDir home = std::move(created).value();
  home.on_incomplete_removal(
      [path = home.path()](const platform::Error& error) { report_home_left_behind(path, error); });

  std::error_code code;
  fs::create_directories(home.path() / ".claude", code);
  if (code) runner::fail_with_error(platform::error_from(code).debug());

  const auto written = platform::write_file(home.path() / ".claude" / "settings.json",
                                            settings_text(slash_path(vesk_bin())));
  if (!written) runner::fail_with_error(written.error().debug());
  return home;
}

}  // namespace golden_vesk
