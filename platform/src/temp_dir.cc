/*
 * Makes randomly named directories and deletes each one, with its whole tree, when the handle that
 * owns it ends. Creation tries names until the system accepts one, and the path then belongs to a
 * single TempDir. Moving hands over both the path and the report callback. An empty path marks a
 * handle that owns nothing, so removal does nothing on a moved-from handle.
 */
#include "golden_runner/platform/temp_dir.h"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "golden_runner/platform/path_text.h"
#include "random_name.h"
#include "temp_dir_system.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxAttempts = 65536;
constexpr std::size_t kRandomLength = 6;

std::string random_name() { return ".tmp" + random_name_characters(kRandomLength); }

}  // namespace

Result<TempDir> TempDir::create() {
  auto base = system_temp_dir();
  if (!base) return base.error();
  return create_in(base.value());
}

Result<TempDir> TempDir::create_in(const fs::path& base) {
  const fs::path directory = absolute_path(base);
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    fs::path path = directory / random_name();
    const std::optional<Error> failure = make_private_directory(path);
    if (!failure) return TempDir(std::move(path));
    // Only a name collision earns another try; other failures end the search at once and name the
    // path that was tried.
    if (failure->kind() != ErrorKind::AlreadyExists) return path_error(*failure, path_text(path));
  }
  return path_error(Error::with_message(ErrorKind::AlreadyExists, "too many temporary files exist"),
                    path_text(directory));
}

TempDir::TempDir(TempDir&& other) noexcept
    : path_(std::exchange(other.path_, {})), report_(std::exchange(other.report_, {})) {}

TempDir& TempDir::operator=(TempDir&& other) noexcept {
  if (this != &other) {
    // The directory held so far goes first, since overwriting path_ would lose track of it.
    remove();
    path_ = std::exchange(other.path_, {});
    report_ = std::exchange(other.report_, {});
  }
  return *this;
}

TempDir::~TempDir() { remove(); }

void TempDir::remove() noexcept {
  if (path_.empty()) return;
  try {
    const std::optional<Error> left = remove_tree(path_);
    if (left && report_) report_(*left);
  } catch (...) {
    // Removal is best effort (an allocation while listing may fail), and
    // so is its report.
  }
  path_.clear();
}

}  // namespace platform
