#include "platform/temp_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxAttempts = 65536;
constexpr std::string_view kNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kRandomLength = 6;

std::string random_name() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kNameCharacters.size() - 1);
  std::string name = ".tmp";
  for (std::size_t i = 0; i < kRandomLength; ++i) name += kNameCharacters[pick(generator)];
  return name;
}

fs::path absolute_against_cwd(const fs::path& base) {
  if (base.is_absolute()) return base;
  std::error_code ignored;
  const fs::path cwd = fs::current_path(ignored);
  return cwd.empty() ? base : cwd / base;
}

// --- Removal -------------------------------------------------------------
//
// Everything below works relative to directory descriptors opened with
// O_NOFOLLOW, so a symbolic link inside the tree is removed as a link and
// never leads the removal (or a permission change) out of the tree.

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Opens the directory `name` in `parent`. A directory that the tool made
// unreadable is given back to its owner first (best effort): with
// AT_SYMLINK_NOFOLLOW the permission change never reaches a link's target.
int open_directory(int parent, const char* name) {
  int fd = ::openat(parent, name, kDirectoryFlags);
  if (fd < 0 && errno == EACCES &&
      ::fchmodat(parent, name, S_IRWXU, AT_SYMLINK_NOFOLLOW) == 0) {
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

std::vector<std::string> entry_names(int fd) {
  std::vector<std::string> names;
  const int listing_fd = ::dup(fd);
  if (listing_fd < 0) return names;
  DIR* listing = ::fdopendir(listing_fd);
  if (listing == nullptr) {
    ::close(listing_fd);
    return names;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(listing);
  return names;
}

void remove_entry(int parent, const char* name);

// Removes everything inside the open directory `fd`.
void remove_contents(int fd) {
  make_owner_writable(fd);
  // Names are collected before anything is removed: removing entries while
  // reading the same listing may skip some.
  for (const std::string& name : entry_names(fd)) remove_entry(fd, name.c_str());
}

void remove_entry(int parent, const char* name) {
  // Anything that is not a directory (a symbolic link included) goes with
  // one unlink; Linux answers EISDIR for a directory.
  if (::unlinkat(parent, name, 0) == 0 || (errno != EISDIR && errno != EPERM)) return;
  const int fd = open_directory(parent, name);
  if (fd < 0) return;
  remove_contents(fd);
  ::close(fd);
  ::unlinkat(parent, name, AT_REMOVEDIR);
}

void remove_tree(const fs::path& path) {
  const int fd = open_directory(AT_FDCWD, path.c_str());
  if (fd < 0) {
    // Replaced by a link or a file: remove that, never what a link names.
    if (errno == ELOOP || errno == ENOTDIR) ::unlink(path.c_str());
    return;
  }
  remove_contents(fd);
  ::close(fd);
  ::rmdir(path.c_str());
}

}  // namespace

fs::path system_temp_dir() {
  const char* tmpdir = std::getenv("TMPDIR");
  const fs::path base = (tmpdir != nullptr && *tmpdir != '\0') ? fs::path(tmpdir) : fs::path("/tmp");
  return absolute_against_cwd(base);
}

Result<TempDir> TempDir::create() { return create_in(system_temp_dir()); }

Result<TempDir> TempDir::create_in(const fs::path& base) {
  const fs::path directory = absolute_against_cwd(base);
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    fs::path path = directory / random_name();
    if (::mkdir(path.c_str(), S_IRWXU) == 0) return TempDir(std::move(path));
    const int code = errno;
    if (code != EEXIST) return path_error(Error::from_errno(code), path.native());
  }
  return path_error(Error::with_message(ErrorKind::AlreadyExists, "too many temporary files exist"),
                    directory.native());
}

TempDir::TempDir(TempDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempDir& TempDir::operator=(TempDir&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

TempDir::~TempDir() { remove(); }

void TempDir::remove() noexcept {
  if (path_.empty()) return;
  try {
    remove_tree(path_);
  } catch (...) {
    // Removal is best effort (an allocation while listing may fail).
  }
  path_.clear();
}

}  // namespace platform
