#include "platform/os_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

namespace platform {
namespace {

struct KindInfo {
  ErrorKind kind;
  std::string_view name;
  std::string_view description;
};

// Indexed by ErrorKind.
constexpr KindInfo kKinds[] = {
    {ErrorKind::NotFound, "NotFound", "entity not found"},
    {ErrorKind::PermissionDenied, "PermissionDenied", "permission denied"},
    {ErrorKind::ConnectionRefused, "ConnectionRefused", "connection refused"},
    {ErrorKind::ConnectionReset, "ConnectionReset", "connection reset"},
    {ErrorKind::BrokenPipe, "BrokenPipe", "broken pipe"},
    {ErrorKind::AlreadyExists, "AlreadyExists", "entity already exists"},
    {ErrorKind::WouldBlock, "WouldBlock", "operation would block"},
    {ErrorKind::NotADirectory, "NotADirectory", "not a directory"},
    {ErrorKind::IsADirectory, "IsADirectory", "is a directory"},
    {ErrorKind::DirectoryNotEmpty, "DirectoryNotEmpty", "directory not empty"},
    {ErrorKind::ReadOnlyFilesystem, "ReadOnlyFilesystem", "read-only filesystem or storage medium"},
    {ErrorKind::StorageFull, "StorageFull", "no storage space"},
    {ErrorKind::InvalidInput, "InvalidInput", "invalid input parameter"},
    {ErrorKind::InvalidData, "InvalidData", "invalid data"},
    {ErrorKind::TimedOut, "TimedOut", "timed out"},
    {ErrorKind::WriteZero, "WriteZero", "write zero"},
    {ErrorKind::Interrupted, "Interrupted", "operation interrupted"},
    {ErrorKind::Unsupported, "Unsupported", "unsupported"},
    {ErrorKind::UnexpectedEof, "UnexpectedEof", "unexpected end of file"},
    {ErrorKind::OutOfMemory, "OutOfMemory", "out of memory"},
    {ErrorKind::ArgumentListTooLong, "ArgumentListTooLong", "argument list too long"},
    {ErrorKind::ExecutableFileBusy, "ExecutableFileBusy", "executable file busy"},
    {ErrorKind::InvalidFilename, "InvalidFilename", "invalid filename"},
    {ErrorKind::Other, "Other", "other error"},
    {ErrorKind::Uncategorized, "Uncategorized", "uncategorized error"},
};

const KindInfo& info(ErrorKind kind) { return kKinds[static_cast<int>(kind)]; }

struct ErrnoKind {
  int code;
  ErrorKind kind;
};

constexpr ErrnoKind kErrnoKinds[] = {
    {ENOENT, ErrorKind::NotFound},
    {EACCES, ErrorKind::PermissionDenied},
    {EPERM, ErrorKind::PermissionDenied},
    {ECONNREFUSED, ErrorKind::ConnectionRefused},
    {ECONNRESET, ErrorKind::ConnectionReset},
    {EPIPE, ErrorKind::BrokenPipe},
    {EEXIST, ErrorKind::AlreadyExists},
    {EAGAIN, ErrorKind::WouldBlock},
    {ENOTDIR, ErrorKind::NotADirectory},
    {EISDIR, ErrorKind::IsADirectory},
    {ENOTEMPTY, ErrorKind::DirectoryNotEmpty},
    {EROFS, ErrorKind::ReadOnlyFilesystem},
    {ENOSPC, ErrorKind::StorageFull},
    {EDQUOT, ErrorKind::StorageFull},
    {EINVAL, ErrorKind::InvalidInput},
    {ETIMEDOUT, ErrorKind::TimedOut},
    {EINTR, ErrorKind::Interrupted},
    {ENOSYS, ErrorKind::Unsupported},
    {ENOMEM, ErrorKind::OutOfMemory},
    {E2BIG, ErrorKind::ArgumentListTooLong},
    {ETXTBSY, ErrorKind::ExecutableFileBusy},
    {ENAMETOOLONG, ErrorKind::InvalidFilename},
};

}  // namespace

std::string_view kind_name(ErrorKind kind) { return info(kind).name; }

std::string_view kind_description(ErrorKind kind) { return info(kind).description; }

ErrorKind kind_of_errno(int code) {
  for (const auto& entry : kErrnoKinds) {
    if (entry.code == code) return entry.kind;
  }
  return ErrorKind::Uncategorized;
}

std::string errno_message(int code) {
  char buffer[256];
  // GNU strerror_r may return a static string instead of filling the buffer.
  const char* text = strerror_r(code, buffer, sizeof buffer);
  return text;
}

Error Error::from_errno(int code) {
  Error error(Shape::Os, kind_of_errno(code));
  error.os_code_ = code;
  return error;
}

Error Error::last_os_error() { return from_errno(errno); }

Error Error::with_message(ErrorKind kind, std::string message) {
  Error error(Shape::Simple, kind);
  error.message_ = std::move(message);
  return error;
}

Error Error::custom(ErrorKind kind, std::string display, std::string wrapped_debug) {
  Error error(Shape::Custom, kind);
  error.message_ = std::move(display);
  error.wrapped_debug_ = std::move(wrapped_debug);
  return error;
}

Error Error::of_kind(ErrorKind kind) { return Error(Shape::Kind, kind); }

std::string Error::text() const {
  switch (shape_) {
    case Shape::Os:
      return fmt::format("{} (os error {})", errno_message(*os_code_), *os_code_);
    case Shape::Simple:
    case Shape::Custom:
      return message_;
    case Shape::Kind:
      break;
  }
  return std::string(kind_description(kind_));
}

std::string Error::debug() const {
  switch (shape_) {
    case Shape::Os:
      return fmt::format("Os {{ code: {}, kind: {}, message: {} }}", *os_code_, kind_name(kind_),
                         quote_literal(errno_message(*os_code_)));
    case Shape::Simple:
      return fmt::format("Error {{ kind: {}, message: {} }}", kind_name(kind_),
                         quote_literal(message_));
    case Shape::Custom:
      return fmt::format("Custom {{ kind: {}, error: {} }}", kind_name(kind_), wrapped_debug_);
    case Shape::Kind:
      break;
  }
  return fmt::format("Kind({})", kind_name(kind_));
}

std::string quote_literal(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out += fmt::format("\\u{{{:x}}}", byte);
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace platform
