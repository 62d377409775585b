#include "golden_runner/platform/temp_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "golden_runner/platform/environment.h"
#include "golden_runner/platform/path_text.h"
#include "temp_dir_system.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// --- Removal -------------------------------------------------------------
//
// Everything below works relative to directory descriptors opened with
// O_NOFOLLOW, one path component at a time, so a symbolic link inside the
// tree is removed as a link and never leads the removal (or a permission
// change) out of the tree.

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Directories deeper than this below the innermost open ones are reopened
// from an ancestor when the removal comes back to them: a tree of any depth
// costs a bounded number of descriptors.
constexpr std::size_t kOpenDirectories = 32;

// Opens the directory `name` in `parent`. A directory that the tool made
// unreadable is given back to its owner first (best effort): with
// AT_SYMLINK_NOFOLLOW the permission change never reaches a link's target.
int open_directory(int parent, const char* name) {
  int fd = ::openat(parent, name, kDirectoryFlags);
  if (fd < 0 && errno == EACCES && ::fchmodat(parent, name, S_IRWXU, AT_SYMLINK_NOFOLLOW) == 0) {
    fd = ::openat(parent, name, kDirectoryFlags);
  }
  return fd;
}

// Entries can only be unlinked from a directory its owner may write and
// search.
void make_owner_writable(int fd) {
  struct stat info;
  if (::fstat(fd, &info) == 0 && (info.st_mode & S_IRWXU) != S_IRWXU) {
    ::fchmod(fd, (info.st_mode & 07777) | S_IRWXU);
  }
}

// The names in the directory, or the error number of listing it.
int entry_names(int fd, std::vector<std::string>& names) {
  const int listing_fd = ::dup(fd);
  if (listing_fd < 0) return errno;
  DIR* listing = ::fdopendir(listing_fd);
  if (listing == nullptr) {
    const int code = errno;
    ::close(listing_fd);
    return code;
  }
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const int code = errno;
  ::closedir(listing);
  return code;
}

// One directory on the way down: its name in its parent, its descriptor
// while it is open, and the names in it still to remove.
struct Level {
  std::string name;
  int fd = -1;
  bool listed = false;
  std::vector<std::string> pending;
};

// Removes a tree depth first without recursion. Only the root and the
// innermost kOpenDirectories levels hold a descriptor.
class TreeRemoval {
 public:
  explicit TreeRemoval(fs::path root) : root_(std::move(root)) {}
  // The error number of the first error, 0 when there was none.
  int first_code() const { return first_code_; }
  TreeRemoval(const TreeRemoval&) = delete;
  TreeRemoval& operator=(const TreeRemoval&) = delete;
  ~TreeRemoval() {
    for (Level& level : levels_) close_level(level);
  }

  std::optional<Error> run() {
    const int fd = open_directory(AT_FDCWD, root_.c_str());
    if (fd < 0) {
      const int code = errno;
      // Replaced by a link or a file: remove that, never what a link names.
      if (code == ELOOP || code == ENOTDIR) {
        if (::unlink(root_.c_str()) != 0) note(errno, levels_.size(), "");
      } else if (code != ENOENT) {
        note(code, 0, "");
      }
      return first_error_;
    }
    levels_.push_back(Level{"", fd, false, {}});
    while (!levels_.empty()) step();
    if (::rmdir(root_.c_str()) != 0 && errno != ENOENT && !first_error_) note(errno, 0, "");
    return first_error_;
  }

 private:
  void step() {
    Level& level = levels_.back();
    if (!reopen(levels_.size() - 1)) {
      close_level(level);
      levels_.pop_back();
      return;
    }
    if (!level.listed) {
      level.listed = true;
      make_owner_writable(level.fd);
      // Names are collected before anything is removed: removing entries
      // while reading the same listing may skip some.
      if (const int code = entry_names(level.fd, level.pending)) note(code, levels_.size(), "");
      std::reverse(level.pending.begin(), level.pending.end());
    }
    if (level.pending.empty()) {
      leave();
      return;
    }
    std::string name = std::move(level.pending.back());
    level.pending.pop_back();
    // Anything that is not a directory (a symbolic link included) goes with
    // one unlink; Linux answers EISDIR for a directory.
    if (::unlinkat(level.fd, name.c_str(), 0) == 0) return;
    const int unlink_code = errno;
    if (unlink_code != EISDIR && unlink_code != EPERM) {
      if (unlink_code != ENOENT) note(unlink_code, levels_.size(), name);
      return;
    }
    const int fd = open_directory(level.fd, name.c_str());
    if (fd < 0) {
      // Not a directory after all: the unlink's own refusal is the error.
      note(errno == ENOTDIR ? unlink_code : errno, levels_.size(), name);
      return;
    }
    levels_.push_back(Level{std::move(name), fd, false, {}});
    limit_open_levels();
  }

  // The innermost level is done: close it and remove it from its parent.
  void leave() {
    Level done = std::move(levels_.back());
    levels_.pop_back();
    close_level(done);
    if (levels_.empty()) return;  // the root; removed by path at the end
    if (!reopen(levels_.size() - 1)) return;
    if (::unlinkat(levels_.back().fd, done.name.c_str(), AT_REMOVEDIR) != 0) {
      note(errno, levels_.size(), done.name);
    }
  }

  // Keeps the root and the innermost kOpenDirectories levels open.
  void limit_open_levels() {
    if (levels_.size() <= kOpenDirectories + 1) return;
    close_level(levels_[levels_.size() - 1 - kOpenDirectories]);
  }

  // Makes sure level `index` is open, walking down by name from the
  // nearest open ancestor (the root always is), one component at a time.
  // The innermost levels of the walk stay open, so that the way back up
  // walks again only once every kOpenDirectories levels.
  bool reopen(std::size_t index) {
    if (levels_[index].fd >= 0) return true;
    std::size_t open = index;
    while (levels_[open].fd < 0) --open;
    const std::size_t keep_from = index + 1 > kOpenDirectories ? index + 1 - kOpenDirectories : 0;
    int fd = levels_[open].fd;
    bool kept = true;  // whether `fd` belongs to a level
    for (std::size_t next = open + 1; next <= index; ++next) {
      const int child = open_directory(fd, levels_[next].name.c_str());
      const int code = errno;
      if (!kept) ::close(fd);
      if (child < 0) {
        note(code, next + 1, "");
        return false;
      }
      fd = child;
      kept = next >= keep_from;
      if (kept) levels_[next].fd = child;
    }
    return true;
  }

  static void close_level(Level& level) {
    if (level.fd >= 0) ::close(level.fd);
    level.fd = -1;
  }

  // Keeps the first error, with the path of the entry it concerns: the
  // names of the first `depth` levels below the root, then `name`.
  void note(int code, std::size_t depth, const std::string& name) {
    if (first_error_) return;
    first_code_ = code;
    fs::path path = root_;
    for (std::size_t i = 1; i < depth && i < levels_.size(); ++i) path /= levels_[i].name;
    if (!name.empty()) path /= name;
    first_error_ = path_error(Error::from_errno(code), path.string());
  }

  fs::path root_;
  std::vector<Level> levels_;
  std::optional<Error> first_error_;
  int first_code_ = 0;
};

bool is_passing(int code) {
  return code == EMFILE || code == ENFILE || code == EAGAIN || code == ENOMEM || code == EINTR;
}

}  // namespace

std::optional<Error> remove_tree(const fs::path& path) {
  // Out of descriptors or memory for a moment (the other tests hold
  // theirs): the removal starts again on what is left, a few times.
  for (const int pause_ms : {1, 10, 50, 200}) {
    TreeRemoval removal(path);
    std::optional<Error> error = removal.run();
    if (!error || !is_passing(removal.first_code())) return error;
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
  }
  return TreeRemoval(path).run();
}

std::optional<Error> make_private_directory(const fs::path& path) {
  if (::mkdir(path.c_str(), S_IRWXU) == 0) return std::nullopt;
  return Error::last_os_error();
}

Result<fs::path> system_temp_dir() {
  const std::optional<std::string> tmpdir = environment_variable("TMPDIR");
  const fs::path base = tmpdir && !tmpdir->empty() ? path_from_text(*tmpdir) : fs::path("/tmp");
  return absolute_path(base);
}

}  // namespace platform
