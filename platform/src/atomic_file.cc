#include "golden_runner/platform/file.h"

#include <optional>
#include <string>
#include <system_error>

#include "golden_runner/platform/write_target.h"
#include "new_file.h"
#include "random_name.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr int kNameAttempts = 100;
constexpr std::string_view kTemporaryMark = ".new-";
constexpr std::size_t kRandomLength = 6;

// A hidden name beside `target`: the rename is only atomic within one
// directory, and the random part keeps writers of the same file apart.
fs::path temporary_beside(const fs::path& target) {
  const std::string suffix = std::string(kTemporaryMark) + random_name_characters(kRandomLength);
  // Built as a path, so that the name keeps the system's own characters.
  fs::path name(".");
  name += target.filename();
  name += suffix;
  return target.parent_path() / name;
}

// ".NAME.new-XXXXXX", as temporary_beside makes them.
bool is_temporary_name(const std::string& name) {
  const std::size_t tail = kTemporaryMark.size() + kRandomLength;
  if (name.size() <= 1 + tail || name.front() != '.') return false;
  if (name.compare(name.size() - tail, kTemporaryMark.size(), kTemporaryMark) != 0) return false;
  for (std::size_t i = name.size() - kRandomLength; i < name.size(); ++i) {
    const char c = name[i];
    const bool alphanumeric =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alphanumeric) return false;
  }
  return true;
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
  return replace_file_atomically(path,
                                 [content](const PieceWriter& write) { return write(content); });
}

Result<void> replace_file_atomically(const fs::path& requested, const ContentPieces& content) {
  // A link stays; the file it leads to is what gets replaced. Anything but
  // a regular file (a device, a FIFO, a directory) is never renamed over.
  auto target = resolve_write_target(requested);
  if (!target) return target.error();
  const TargetKind kind = target.value().kind;
  if (kind != TargetKind::missing && kind != TargetKind::regular) {
    return not_a_regular_file(target.value());
  }
  const fs::path& path = target.value().path;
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

std::vector<fs::path> sweep_abandoned_replacements(const fs::path& directory,
                                                   std::chrono::seconds age) {
  std::vector<fs::path> removed;
  std::error_code code;
  const auto oldest_kept = fs::file_time_type::clock::now() - age;
  for (fs::directory_iterator it(directory, code), end; !code && it != end; it.increment(code)) {
    const fs::path& path = it->path();
    std::error_code ignored;
    if (!is_temporary_name(path.filename().string()) ||
        fs::symlink_status(path, ignored).type() != fs::file_type::regular) {
      continue;
    }
    const auto modified = fs::last_write_time(path, ignored);
    if (ignored || modified > oldest_kept) continue;
    if (fs::remove(path, ignored)) removed.push_back(path);
  }
  return removed;
}

Result<void> touch_file(const fs::path& path) {
  // Append mode creates a missing file and leaves an existing one whole.
  auto file = open_c_file(path, "ab");
  if (!file) return file.error();
  return {};
}

}  // namespace platform
