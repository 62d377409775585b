#include "golden_runner/platform/write_target.h"

#include <system_error>

#include "golden_runner/platform/file.h"
#include "golden_runner/platform/path_text.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// As many links as a POSIX system follows in one lookup.
constexpr int kMaxLinks = 40;

std::string_view type_name(fs::file_type type) {
  switch (type) {
    case fs::file_type::regular:
      return "regular file";
    case fs::file_type::directory:
      return "directory";
    case fs::file_type::symlink:
      return "symbolic link";
    case fs::file_type::block:
      return "block device";
    case fs::file_type::character:
      return "character device";
    case fs::file_type::fifo:
      return "FIFO";
    case fs::file_type::socket:
      return "socket";
    case fs::file_type::not_found:
      return "missing file";
    default:
      return "special file";
  }
}

TargetKind kind_of(fs::file_type type) {
  switch (type) {
    case fs::file_type::not_found:
      return TargetKind::missing;
    case fs::file_type::regular:
      return TargetKind::regular;
    case fs::file_type::character:
    case fs::file_type::fifo:
      return TargetKind::stream;
    default:
      return TargetKind::forbidden;
  }
}

bool is_descriptor_link(const fs::path& path) {
  const std::string text = path.generic_string();
  return text.starts_with("/dev/fd/") ||
         (text.starts_with("/proc/") && text.find("/fd/") != std::string::npos);
}

// Where the chain of symbolic links from a path ends (relative links from
// their own directory), and whether it passed a link to an open descriptor
// (/dev/fd/N, /proc/PID/fd/N).
struct LinkWalk {
  fs::path end;
  bool through_descriptor = false;
  bool too_long = false;
};

LinkWalk walk_links(const fs::path& path) {
  LinkWalk walk{path};
  for (int followed = 0; followed <= kMaxLinks; ++followed) {
    walk.through_descriptor = walk.through_descriptor || is_descriptor_link(walk.end);
    std::error_code code;
    if (!fs::is_symlink(fs::symlink_status(walk.end, code))) return walk;
    fs::path next = fs::read_symlink(walk.end, code);
    // A magic link (pipe:[123]) leads to no path.
    if (code || walk.through_descriptor) return walk;
    walk.end = is_absolute_path(next) ? next : walk.end.parent_path() / next;
  }
  walk.too_long = true;
  return walk;
}

}  // namespace

Result<WriteTarget> resolve_write_target(const fs::path& path, Links links) {
  std::error_code code;
  // The system follows the links itself, the magic ones of /dev/stdout
  // (into /proc) included.
  const fs::file_status status =
      links == Links::follow ? fs::status(path, code) : fs::symlink_status(path, code);
  if (code && status.type() != fs::file_type::not_found) return error_from(code);
  const fs::file_type type = status.type();
  if (type == fs::file_type::regular && links == Links::follow &&
      walk_links(path).through_descriptor) {
    // /dev/stdout into a file: the file is another stream's, written
    // through like a terminal, never replaced under it.
    return WriteTarget{path, TargetKind::stream, "file open on a descriptor"};
  }
  if (type == fs::file_type::regular && links == Links::follow) {
    // Replaced where it lies, so that a link to it stays a link. A verbatim
    // path already names the file as it lies, and the C++ library's
    // canonical form would take it for a relative path.
    fs::path real = is_verbatim_path(path) ? path : fs::canonical(path, code);
    if (code) return error_from(code);
    return WriteTarget{std::move(real), TargetKind::regular, type_name(type)};
  }
  if (type != fs::file_type::not_found || links == Links::refuse) {
    return WriteTarget{path, kind_of(type), type_name(type)};
  }
  // Nothing there, or a link that leads nowhere: the file is made where the
  // last link points.
  const LinkWalk walk = walk_links(path);
  if (walk.too_long) {
    return Error::with_message(ErrorKind::FilesystemLoop,
                               path_text(path) + " leads through too many symbolic links");
  }
  return WriteTarget{walk.end, TargetKind::missing, type_name(fs::file_type::not_found)};
}

Error not_a_regular_file(const WriteTarget& target) {
  const bool directory = target.type_name == type_name(fs::file_type::directory);
  return Error::with_message(
      directory ? ErrorKind::IsADirectory : ErrorKind::InvalidInput,
      path_text(target.path) + " is a " + std::string(target.type_name) + ", not a regular file");
}

}  // namespace platform
