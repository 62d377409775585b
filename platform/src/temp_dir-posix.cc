#include "platform/temp_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "temp_dir_system.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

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

}  // namespace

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

std::optional<Error> make_private_directory(const fs::path& path) {
  if (::mkdir(path.c_str(), S_IRWXU) == 0) return std::nullopt;
  return Error::last_os_error();
}

fs::path system_temp_dir() {
  const char* tmpdir = std::getenv("TMPDIR");
  const fs::path base = (tmpdir != nullptr && *tmpdir != '\0') ? fs::path(tmpdir) : fs::path("/tmp");
  return absolute_against_cwd(base);
}

}  // namespace platform
