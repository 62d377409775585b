#include "golden_runner/golden/bless.h"

#include <chrono>
#include <optional>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "golden_runner/golden/start.h"
#include "golden_runner/platform/directory_lock.h"
#include "golden_runner/platform/environment.h"
#include "golden_runner/platform/file.h"
#include "golden_runner/platform/path_text.h"
#include "golden_runner/runner/test.h"
#include "golden_runner/runner/text.h"

namespace golden {
namespace {

// A killed bless leaves its half-written temporary files; a live one's are
// younger than this.
constexpr auto kAbandonedAfter = std::chrono::minutes(1);

// Read from the system at every call (as UTF-16 on Windows), not from the
// C library's copy of the environment taken at start.
std::optional<std::string> bless_setting_value(const GoldenFiles& files) {
  return platform::environment_variable(files.bless_setting);
}

}  // namespace

std::optional<bool> parse_bless_setting(const char* value) {
  if (value == nullptr) return false;
  const std::string_view text(value);
  if (text.empty() || text == "0") return false;
  if (text == "1") return true;
  return std::nullopt;
}

void start_bless_mode(const GoldenFiles& files) {
  const std::optional<std::string> value = bless_setting_value(files);
  const std::optional<bool> on = parse_bless_setting(value ? value->c_str() : nullptr);
  if (!on) refuse_start(fmt::format("{} is `{}`, should be 1 or 0", files.bless_setting, *value));
  if (!*on) return;
  // One bless at a time on the tree: two at once would mix the files of
  // one run's case with the other's. Held until the process ends; a
  // directory that cannot be locked (missing) fails each case's bless
  // instead.
  auto lock = platform::DirectoryLock::take(files.dir, [&files] {
    platform::write_to_stderr(fmt::format("note: waiting for another bless run on {} to end\n",
                                          runner::utf8_lossy(platform::path_text(files.dir))));
  });
  if (lock) {
    // Never destroyed: held until the process ends.
    static const platform::DirectoryLock* const held =
        new platform::DirectoryLock(std::move(lock).value());
    static_cast<void>(held);
  }
  platform::sweep_abandoned_replacements(files.dir, kAbandonedAfter);
}

bool blessing(const GoldenFiles& files) {
  const std::optional<std::string> value = bless_setting_value(files);
  return parse_bless_setting(value ? value->c_str() : nullptr).value_or(false);
}

namespace {

template <class Content>
void bless_with(const GoldenFiles& files, std::string_view file_name, const Content& content,
                std::source_location where) {
  const std::filesystem::path path = files.path(file_name);
  if (auto replaced = platform::replace_file_atomically(path, content); !replaced) {
    runner::fail(
        fmt::format("Failed to bless {}: {}", runner::utf8_lossy(platform::path_text(path)),
                    replaced.error().text()),
        where);
  }
  // Named at once, in one write: a run that is interrupted or killed later
  // still says what it rewrote.
  platform::write_to_stderr("blessed " + files.display(file_name) + "\n");
}

}  // namespace

void bless_golden_file(const GoldenFiles& files, std::string_view file_name,
                       std::string_view content, std::source_location where) {
  bless_with(files, file_name, content, where);
}

void bless_golden_file(const GoldenFiles& files, std::string_view file_name,
                       const platform::StreamBytes& content, std::source_location where) {
  // A stream that cannot be read back whole is never written: the old file
  // stays.
  const platform::ContentPieces pieces =
      [&content](const platform::PieceWriter& write) -> platform::Result<void> {
    std::optional<platform::Error> failed;
    auto read = content.read_all([&](std::string_view piece) {
      if (failed) return;
      if (auto written = write(piece); !written) failed = written.error();
    });
    if (!read) return read.error();
    if (failed) return *failed;
    return {};
  };
  bless_with(files, file_name, pieces, where);
}

void remove_golden_file(const GoldenFiles& files, std::string_view file_name,
                        std::source_location where) {
  const std::filesystem::path path = files.path(file_name);
  std::error_code failed;
  std::filesystem::remove(path, failed);
  if (failed) {
    runner::fail(
        fmt::format("Failed to bless {}: {}", runner::utf8_lossy(platform::path_text(path)),
                    platform::error_from(failed).text()),
        where);
  }
  platform::write_to_stderr("blessed " + files.display(file_name) + " (removed)\n");
}

}  // namespace golden
