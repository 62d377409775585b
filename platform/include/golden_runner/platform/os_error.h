#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "golden_runner/platform/string_literal.h"  // quote_literal, as the renderings quote

namespace platform {

// The kind of an I/O error, independent of the error number that caused it.
// Errno values map onto these (os_error.cc holds the table); values without
// a kind of their own fall into Uncategorized.
enum class ErrorKind {
  NotFound,
  PermissionDenied,
  ConnectionRefused,
  ConnectionReset,
  BrokenPipe,
  AlreadyExists,
  WouldBlock,
  NotADirectory,
  IsADirectory,
  DirectoryNotEmpty,
  ReadOnlyFilesystem,
  StorageFull,
  InvalidInput,
  InvalidData,
  TimedOut,
  WriteZero,
  Interrupted,
  Unsupported,
  UnexpectedEof,
  OutOfMemory,
  ArgumentListTooLong,
  ExecutableFileBusy,
  InvalidFilename,
  ResourceBusy,
  FilesystemLoop,
  CrossesDevices,
  TooManyLinks,
  NotSeekable,
  FileTooLarge,
  FilesystemQuotaExceeded,
  StaleNetworkFileHandle,
  Deadlock,
  ConnectionAborted,
  NotConnected,
  AddrInUse,
  AddrNotAvailable,
  NetworkDown,
  NetworkUnreachable,
  HostUnreachable,
  Other,
  Uncategorized,
};

// "NotFound", "PermissionDenied", ...
std::string_view kind_name(ErrorKind kind);
// A short description of the kind, such as "entity not found".
std::string_view kind_description(ErrorKind kind);
ErrorKind kind_of_errno(int code);
// The system's message for an error number (thread-safe).
std::string errno_message(int code);

// An I/O error value. It has one of four shapes, each with its own
// diagnostic rendering (debug()):
//   Os { code: 2, kind: NotFound, message: "No such file or directory" }
//   Error { kind: InvalidData, message: "stream did not contain valid UTF-8" }
//   Custom { kind: NotFound, error: <the wrapped error's own rendering> }
//   Kind(NotFound)
// Strings in renderings are quoted and escaped as string literals.
class Error {
 public:
  // An error number of the C library (errno).
  static Error from_errno(int code);
  // The system's own error code: errno on POSIX systems, a GetLastError
  // code on Windows.
  static Error from_os_code(int code);
  // The calling thread's last system error (errno; GetLastError on Windows).
  static Error last_os_error();
  static Error with_message(ErrorKind kind, std::string message);
  // Wraps another error: `display` is what text() gives, `wrapped_debug` is
  // the wrapped error's diagnostic rendering.
  static Error custom(ErrorKind kind, std::string display, std::string wrapped_debug);
  static Error of_kind(ErrorKind kind);

  ErrorKind kind() const { return kind_; }
  std::optional<int> os_code() const { return os_code_; }

  // Display text: "No such file or directory (os error 2)", the message of
  // with_message, the display of custom, or the kind's description.
  std::string text() const;
  // Diagnostic rendering, as above.
  std::string debug() const;

 private:
  enum class Shape { Os, Simple, Custom, Kind };
  Error(Shape shape, ErrorKind kind) : shape_(shape), kind_(kind) {}

  Shape shape_;
  ErrorKind kind_;
  std::optional<int> os_code_;
  std::string message_;  // Simple: the message; Custom: the display text
  std::string wrapped_debug_;
};

// An error that happened at a path. It keeps the kind of `underlying`; its
// text() is the underlying text, " at path " and the path in double quotes
// (backslashes and double quotes escaped), and its debug() is
//   Custom { kind: K, error: PathError { path: "...", err: <underlying debug> } }
Error path_error(const Error& underlying, std::string_view path);

}  // namespace platform
