#include "platform/os_error.h"

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <iterator>

#include <fmt/format.h>

#include "os_code_message.h"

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
    {ErrorKind::ResourceBusy, "ResourceBusy", "resource busy"},
    {ErrorKind::FilesystemLoop, "FilesystemLoop", "filesystem loop or indirection limit (e.g. symlink loop)"},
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

constexpr bool kinds_in_enum_order() {
  for (std::size_t i = 0; i < std::size(kKinds); ++i) {
    if (static_cast<std::size_t>(kKinds[i].kind) != i) return false;
  }
  return std::size(kKinds) == static_cast<std::size_t>(ErrorKind::Uncategorized) + 1;
}
static_assert(kinds_in_enum_order(), "kKinds must list every ErrorKind in declaration order");

const KindInfo& info(ErrorKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

// Length of the well-formed UTF-8 sequence at the start of `text` (with its
// code point in `code_point`), or 0 when the first byte starts none.
std::size_t utf8_sequence(std::string_view text, char32_t& code_point) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  char32_t value = 0;
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, value = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, value = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(i);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return 0;
    value = (value << 6) | (next & 0x3Fu);
  }
  code_point = value;
  return length;
}

}  // namespace

std::string_view kind_name(ErrorKind kind) { return info(kind).name; }

std::string_view kind_description(ErrorKind kind) { return info(kind).description; }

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
      return fmt::format("{} (os error {})", os_code_message(*os_code_), *os_code_);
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

Error path_error(const Error& underlying, std::string_view path) {
  std::string quoted = "\"";
  for (const char c : path) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return Error::custom(
      underlying.kind(), fmt::format("{} at path {}", underlying.text(), quoted),
      fmt::format("PathError {{ path: {}, err: {} }}", quote_literal(path), underlying.debug()));
}

std::string quote_literal(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  while (!text.empty()) {
    char32_t code_point = 0;
    const std::size_t length = utf8_sequence(text, code_point);
    if (length == 0) {
      out += fmt::format("\\x{:02X}", static_cast<unsigned char>(text[0]));
      text.remove_prefix(1);
      continue;
    }
    switch (code_point) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default:
        if (code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F)) {
          out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(code_point));
        } else {
          out.append(text.substr(0, length));
        }
    }
    text.remove_prefix(length);
  }
  out += '"';
  return out;
}

}  // namespace platform
