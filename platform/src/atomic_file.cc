#include "golden_runner/platform/file.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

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

// The temporary files being written by this process, which an ending that
// does not wait for their writers (an interrupt) removes; after that no new
// one is made.
struct InProgress {
  std::mutex mutex;
  std::vector<fs::path> paths;
  std::atomic<bool> ended = false;
};

InProgress& in_progress() {
  static InProgress* const state = new InProgress;  // never destroyed: used until exit
  return *state;
}

// Names `temporary` as one in progress for its lifetime.
class TemporaryInProgress {
 public:
  explicit TemporaryInProgress(const fs::path& temporary) : temporary_(temporary) {
    in_progress().paths.push_back(temporary_);
  }
  ~TemporaryInProgress() {
    InProgress& state = in_progress();
    const std::lock_guard lock(state.mutex);
    std::erase(state.paths, temporary_);
  }
  TemporaryInProgress(const TemporaryInProgress&) = delete;
  TemporaryInProgress& operator=(const TemporaryInProgress&) = delete;

 private:
  fs::path temporary_;
};

// Writes the temporary file while it is named as in progress: an ending
// either finds it whole and removes it, or comes first and it is never made.
Result<void> write_in_progress(const fs::path& temporary, const ContentPieces& content,
                               std::optional<fs::perms> mode,
                               std::optional<TemporaryInProgress>& named) {
  InProgress& state = in_progress();
  const std::lock_guard lock(state.mutex);
  if (state.ended) return Error::with_message(ErrorKind::Interrupted, "the program is ending");
  named.emplace(temporary);
  return new_file::write(temporary, content, mode);
}

// The permission bits that the new content keeps: those of the file it
// replaces, if any.
std::optional<fs::perms> kept_permissions(const fs::path& path) {
  std::error_code ignored;
  const fs::file_status existing = fs::status(path, ignored);
  if (!fs::exists(existing)) return std::nullopt;
  return existing.permissions();
}

// The temporaries in `directory` (of the file `only_of` alone, unless empty)
// that nothing has changed for `age`.
std::vector<fs::path> sweep(const fs::path& directory, std::chrono::seconds age,
                            const fs::path& only_of) {
  std::vector<fs::path> removed;
  // ".NAME.new-": the temporaries of that one file.
  fs::path prefix(".");
  prefix += only_of;
  prefix += kTemporaryMark;
  std::error_code code;
  const auto oldest_kept = fs::file_time_type::clock::now() - age;
  for (fs::directory_iterator it(directory, code), end; !code && it != end; it.increment(code)) {
    const fs::path& path = it->path();
    std::error_code ignored;
    if (!is_temporary_name(path.filename().string()) ||
        (!only_of.empty() && !path.filename().native().starts_with(prefix.native())) ||
        fs::symlink_status(path, ignored).type() != fs::file_type::regular) {
      continue;
    }
    const auto modified = fs::last_write_time(path, ignored);
    if (ignored || modified > oldest_kept) continue;
    if (fs::remove(path, ignored)) removed.push_back(path);
  }
  return removed;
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
  if (kind == TargetKind::regular) {
    if (auto allowed = may_write_in_place(path); !allowed) return allowed;
  }
  const std::optional<fs::perms> mode = kept_permissions(path);
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const fs::path temporary = temporary_beside(path);
    std::optional<TemporaryInProgress> named;
    if (auto written = write_in_progress(temporary, content, mode, named); !written) {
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

void end_replacements() {
  InProgress& state = in_progress();
  // A writer stuck in its write (a stalled disk) is not waited for long.
  // Polled with try_lock rather than a timed lock, whose clock-based wait
  // thread checkers cannot follow.
  bool locked = state.mutex.try_lock();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (!locked && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    locked = state.mutex.try_lock();
  }
  state.ended = true;
  // Without the lock the writer that holds it may still change the list.
  if (!locked) return;
  for (const fs::path& path : state.paths) {
    std::error_code ignored;
    fs::remove(path, ignored);
  }
  state.mutex.unlock();
}

std::vector<fs::path> sweep_abandoned_replacements(const fs::path& directory,
                                                   std::chrono::seconds age) {
  return sweep(directory, age, {});
}

std::vector<fs::path> sweep_abandoned_replacements_of(const fs::path& file,
                                                      std::chrono::seconds age) {
  return sweep(file.parent_path().empty() ? fs::path(".") : file.parent_path(), age,
               file.filename());
}

Result<void> touch_file(const fs::path& path) {
  // Append mode creates a missing file and leaves an existing one whole.
  auto file = open_c_file(path, "ab");
  if (!file) return file.error();
  return {};
}

}  // namespace platform
