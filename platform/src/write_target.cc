#include "platform/write_target.h"

#include <system_error>

#include "platform/path_text.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// As many links as a POSIX system follows in one lookup.
constexpr int kMaxLinks = 40;

std::string_view type_name(fs::file_type type) {
  switch (type) {
    case fs::file_type::regular: return "regular file";
    case fs::file_type::directory: return "directory";
    case fs::file_type::symlink: return "symbolic link";
    case fs::file_type::block: return "block device";
    case fs::file_type::character: return "character device";
    case fs::file_type::fifo: return "FIFO";
    case fs::file_type::socket: return "socket";
    case fs::file_type::not_found: return "missing file";
    default: return "special file";
  }
}

TargetKind kind_of(fs::file_type type) {
  switch (type) {
    case fs::file_type::not_found: return TargetKind::missing;
    case fs::file_type::regular: return TargetKind::regular;
    case fs::file_type::character:
    case fs::file_type::fifo: return TargetKind::stream;
    default: return TargetKind::forbidden;
  }
}

Error error_of(const std::error_code& code) {
  if (code.category() == std::generic_category()) return Error::from_errno(code.value());
  if (code.category() == std::system_category()) return Error::from_os_code(code.value());
  return Error::with_message(ErrorKind::Other, code.message());
}

}  // namespace

Result<WriteTarget> resolve_write_target(const fs::path& path, Links links) {
  fs::path current = path;
  for (int followed = 0; followed <= kMaxLinks; ++followed) {
    std::error_code code;
    const fs::file_status status = fs::symlink_status(current, code);
    if (code && status.type() != fs::file_type::not_found) return error_of(code);
    if (status.type() != fs::file_type::symlink || links == Links::refuse) {
      return WriteTarget{current, kind_of(status.type()), type_name(status.type())};
    }
    fs::path next = fs::read_symlink(current, code);
    if (code) return error_of(code);
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  return Error::with_message(ErrorKind::FilesystemLoop,
                             path_text(path) + " leads through too many symbolic links");
}

Error not_a_regular_file(const WriteTarget& target) {
  const bool directory = target.type_name == type_name(fs::file_type::directory);
  return Error::with_message(directory ? ErrorKind::IsADirectory : ErrorKind::InvalidInput,
                             path_text(target.path) + " is a " + std::string(target.type_name) +
                                 ", not a regular file");
}

}  // namespace platform
