/*
 * Decides from an environment setting whether golden files are rewritten, and does the rewriting.
 * start_bless_mode checks the setting and registers an exit handler; blessing answers the same
 * question for the checks, and bless_golden_file replaces one file and adds its name to a shared,
 * mutex-guarded list. The exit handler prints that list, so without start_bless_mode files are
 * still rewritten but not named.
 */
#include "bless.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "fixture.h"
#include "platform/environment.h"
#include "platform/file.h"
#include "platform/path_text.h"
#include "runner/test.h"
#include "runner/text.h"

namespace golden_vesk {
namespace {

constexpr int kFailureStatus = 101;

struct BlessedFiles {
  std::mutex mutex;
  std::vector<std::string> names;  // relative to the project root
};

// Never destroyed: a test still running when the process exits may add to it.
BlessedFiles& blessed_files() {
  // A local static is initialised once even when several threads make the first call together, so
  // all get the same list.
  static auto* const files = new BlessedFiles;
  return *files;
}

void write_to_stderr(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// Sorted, so the report does not depend on the order in which tests finished. A file blessed twice
// is listed twice, and an empty list prints nothing.
void report_blessed_files() {
  BlessedFiles& files = blessed_files();
  const std::lock_guard lock(files.mutex);
  std::sort(files.names.begin(), files.names.end());
  std::string lines;
  for (const std::string& name : files.names) lines += "blessed " + name + "\n";
  write_to_stderr(lines);
}

// Read through the platform, as UTF-8 on every system.
std::optional<std::string> bless_setting() { return platform::environment_variable(kBlessSetting); }

}  // namespace

// The match is exact: "true", "01" and an empty string all give nullopt.
std::optional<bool> parse_bless_setting(const char* value) {
  if (value == nullptr) return false;
  const std::string_view text(value);
  if (text == "0") return false;
  if (text == "1") return true;
  return std::nullopt;
}

void start_bless_mode() {
  const std::optional<std::string> value = bless_setting();
  const std::optional<bool> on = parse_bless_setting(value ? value->c_str() : nullptr);
  // Reading *value is valid here: an absent setting parses as false, so nullopt means that a value
  // was present.
  if (!on) {
    write_to_stderr(fmt::format("error: {} is `{}`, should be 1 or 0\n", kBlessSetting, *value));
    std::exit(kFailureStatus);
  }
  if (*on) std::atexit(report_blessed_files);
}

// Reads the environment anew at each call and counts an invalid value as off; only
// start_bless_mode reports one.
bool blessing() {
  const std::optional<std::string> value = bless_setting();
  return parse_bless_setting(value ? value->c_str() : nullptr).value_or(false);
}

void bless_golden_file(std::string_view file_name, std::string_view content,
                       std::source_location where) {
  const std::filesystem::path path = golden_dir() / file_name;
  if (auto replaced = platform::replace_file_atomically(path, content); !replaced) {
    runner::fail(fmt::format("Failed to bless {}: {}", runner::utf8_lossy(platform::path_text(path)),
                             replaced.error().text()),
                 where);
  }
  // The lock is taken after the file has been replaced, so it covers the list alone and tests do
  // not wait for each other's disk writes.
  BlessedFiles& files = blessed_files();
  const std::lock_guard lock(files.mutex);
  files.names.push_back(fmt::format("{}/{}", kGoldenDirInProject, file_name));
}

}  // namespace golden_vesk
