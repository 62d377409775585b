/*
 * Holds what errors have in common on all systems: the names and descriptions of the kinds, the
 * factories for errors without an OS code, and the two renderings. An error's shape, set when it
 * is made, decides which of its fields hold something and how text() and debug() put them
 * together. Os errors store no message, so both renderings ask os_code_message for it, which each
 * system defines for itself. path_error builds on the rest by wrapping one error's renderings in a
 * new custom error.
 */
#include "golden_runner/platform/os_error.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include <fmt/format.h>

#include "golden_runner/platform/string_literal.h"
#include "os_code_message.h"

namespace platform {
namespace {

// The views point at string literals, so what kind_name and kind_description return stays valid
// for the whole run.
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
    {ErrorKind::ResourceBusy, "ResourceBusy", "resource busy"},
    {ErrorKind::FilesystemLoop, "FilesystemLoop",
     "filesystem loop or indirection limit (e.g. symlink loop)"},
    {ErrorKind::CrossesDevices, "CrossesDevices", "cross-device link or rename"},
    {ErrorKind::TooManyLinks, "TooManyLinks", "too many links"},
    {ErrorKind::NotSeekable, "NotSeekable", "seek on unseekable file"},
    {ErrorKind::FileTooLarge, "FileTooLarge", "file too large"},
    {ErrorKind::FilesystemQuotaExceeded, "FilesystemQuotaExceeded", "filesystem quota exceeded"},
    {ErrorKind::StaleNetworkFileHandle, "StaleNetworkFileHandle", "stale network file handle"},
    {ErrorKind::Deadlock, "Deadlock", "deadlock"},
    {ErrorKind::ConnectionAborted, "ConnectionAborted", "connection aborted"},
    {ErrorKind::NotConnected, "NotConnected", "not connected"},
    {ErrorKind::AddrInUse, "AddrInUse", "address in use"},
    {ErrorKind::AddrNotAvailable, "AddrNotAvailable", "address not available"},
    {ErrorKind::NetworkDown, "NetworkDown", "network down"},
    {ErrorKind::NetworkUnreachable, "NetworkUnreachable", "network unreachable"},
    {ErrorKind::HostUnreachable, "HostUnreachable", "host unreachable"},
    {ErrorKind::Other, "Other", "other error"},
    {ErrorKind::Uncategorized, "Uncategorized", "uncategorized error"},
};

// Lets the compiler prove that a kind's number is its index in kKinds. If two rows were swapped,
// the first of them would hold a kind whose number is not its position, and the build would stop.
constexpr bool kinds_in_enum_order() {
  for (std::size_t i = 0; i < std::size(kKinds); ++i) {
    if (static_cast<std::size_t>(kKinds[i].kind) != i) return false;
  }
  // The loop alone would not notice rows missing at the end. This count does, provided that
  // Uncategorized stays the last kind in the enum; a new kind goes before it, in the enum and the
  // table alike.
  return std::size(kKinds) == static_cast<std::size_t>(ErrorKind::Uncategorized) + 1;
}
static_assert(kinds_in_enum_order(), "kKinds must list every ErrorKind in declaration order");

// There is no range check: the kind must be one of the declared ones.
const KindInfo& info(ErrorKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

}  // namespace

std::string_view kind_name(ErrorKind kind) { return info(kind).name; }

std::string_view kind_description(ErrorKind kind) { return info(kind).description; }

Error Error::with_message(ErrorKind kind, std::string message) {
  Error error(Shape::Simple, kind);
  error.message_ = std::move(message);
  return error;
}

// The wrapped text goes into debug() as it is, without quotes, so the caller must pass text that
// is already in debug form.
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
      // Only Os errors have a code to read here; the functions that make that shape set it right
      // after construction.
      return fmt::format("{} (os error {})", os_code_message(*os_code_), *os_code_);
    case Shape::Simple:
    case Shape::Custom:
      return message_;
    case Shape::Kind:
      // Leaves the switch for the return below, which needs nothing but the kind.
      break;
  }
  return std::string(kind_description(kind_));
}

std::string Error::debug() const {
  switch (shape_) {
    case Shape::Os:
      // Doubled braces are fmt's way to write a single one. The message is quoted and escaped, so
      // ENOENT gives Os { code: 2, kind: NotFound, message: "No such file or directory" } on
      // Linux.
      return fmt::format("Os {{ code: {}, kind: {}, message: {} }}", *os_code_, kind_name(kind_),
                         quote_literal(os_code_message(*os_code_)));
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

// Adds a path to an error while keeping its kind. The result is a custom error: the OS code of the
// original lives on only inside the two texts, for instance as "(os error 13) at path ...".
Error path_error(const Error& underlying, std::string_view path) {
  std::string quoted = "\"";
  for (const char c : path) {
    // For the display text only backslashes and quotes are escaped, which keeps the end of the
    // path recognisable; other bytes pass unchanged. The debug text uses quote_literal instead.
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return Error::custom(
      underlying.kind(), fmt::format("{} at path {}", underlying.text(), quoted),
      fmt::format("PathError {{ path: {}, err: {} }}", quote_literal(path), underlying.debug()));
}

}  // namespace platform
