#include "platform/file.h"

#include <optional>
#include <string>
#include <system_error>

#include "new_file.h"
#include "random_name.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr int kNameAttempts = 100;

// A hidden name beside `target`: the rename is only atomic within one
// directory, and the random part keeps writers of the same file apart.
fs::path temporary_beside(const fs::path& target) {
  const std::string suffix = ".new-" + random_name_characters(6);
  // Built as a path, so that the name keeps the system's own characters.
  fs::path name(".");
  name += target.filename();
  name += suffix;
  return target.parent_path() / name;
}

// The permission bits that the new content keeps: those of the file it
// replaces, if any.
std::optional<fs::perms> kept_permissions(const fs::path& path) {
  std::error_code ignored;
  const fs::file_status existing = fs::status(path, ignored);
  if (!fs::exists(existing)) return std::nullopt;
  return existing.permissions();
}

}  // namespace

Result<void> replace_file_atomically(const fs::path& path, std::string_view content) {
  const std::optional<fs::perms> mode = kept_permissions(path);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const fs::path temporary = temporary_beside(path);
    if (auto written = new_file::write(temporary, content, mode); !written) {
      if (written.error().kind() == ErrorKind::AlreadyExists) continue;  // another writer's name
      return written;
    }
    new_file::RemovedUnlessKept removed(temporary);
    std::error_code renamed;
    fs::rename(temporary, path, renamed);
    if (renamed) return error_from(renamed);
    removed.keep();
    new_file::sync_directory(path.parent_path());
    return {};
  }
  return Error::of_kind(ErrorKind::AlreadyExists);
}

Result<void> touch_file(const fs::path& path) {
  // Append mode creates a missing file and leaves an existing one whole.
  auto file = open_c_file(path, "ab");
  if (!file) return file.error();
  return {};
}

}  // namespace platform
