/*
 * Makes Os errors out of Windows system codes, and turns the C library's errno values into those
 * codes first. Two tables do the work: one gives the kind of a system code, the other the system
 * code of an errno value. An error keeps the code and the kind, and its message is asked from the
 * system when it is rendered. An errno value without a matching system code becomes a plain
 * message error instead.
 */
#include "golden_runner/platform/os_error.h"

#include <windows.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "code_kinds.h"
#include "os_code_message.h"
#include "wide_text-win32.h"

namespace platform {
namespace {

// Newer codes that Debian's mingw headers lack.
constexpr DWORD kDirectoryNotSupported = 336;  // ERROR_DIRECTORY_NOT_SUPPORTED
constexpr DWORD kDiskQuotaExceeded = 1295;     // ERROR_DISK_QUOTA_EXCEEDED

// Many codes may share a kind, as the four NotFound ones do. Winsock's codes have numbers apart
// from the other system codes, so one table can hold both. A code without an entry, such as
// ERROR_INVALID_FUNCTION, becomes Uncategorized.
constexpr CodeKind<DWORD> kSystemKinds[] = {
    {ERROR_FILE_NOT_FOUND, ErrorKind::NotFound},
    {ERROR_PATH_NOT_FOUND, ErrorKind::NotFound},
    {ERROR_INVALID_DRIVE, ErrorKind::NotFound},
    {ERROR_BAD_NETPATH, ErrorKind::NotFound},
    {ERROR_ACCESS_DENIED, ErrorKind::PermissionDenied},
    {ERROR_ALREADY_EXISTS, ErrorKind::AlreadyExists},
    {ERROR_FILE_EXISTS, ErrorKind::AlreadyExists},
    {ERROR_BROKEN_PIPE, ErrorKind::BrokenPipe},
    {ERROR_NO_DATA, ErrorKind::BrokenPipe},
    {ERROR_DIRECTORY, ErrorKind::NotADirectory},
    {kDirectoryNotSupported, ErrorKind::IsADirectory},
    {ERROR_DIR_NOT_EMPTY, ErrorKind::DirectoryNotEmpty},
    {ERROR_WRITE_PROTECT, ErrorKind::ReadOnlyFilesystem},
    {ERROR_DISK_FULL, ErrorKind::StorageFull},
    {ERROR_HANDLE_DISK_FULL, ErrorKind::StorageFull},
    {kDiskQuotaExceeded, ErrorKind::FilesystemQuotaExceeded},
    {ERROR_INVALID_PARAMETER, ErrorKind::InvalidInput},
    {ERROR_TIMEOUT, ErrorKind::TimedOut},
    {WAIT_TIMEOUT, ErrorKind::TimedOut},
    {ERROR_CALL_NOT_IMPLEMENTED, ErrorKind::Unsupported},
    {ERROR_NOT_SUPPORTED, ErrorKind::Unsupported},
    {ERROR_HANDLE_EOF, ErrorKind::UnexpectedEof},
    {ERROR_NOT_ENOUGH_MEMORY, ErrorKind::OutOfMemory},
    {ERROR_OUTOFMEMORY, ErrorKind::OutOfMemory},
    {ERROR_FILENAME_EXCED_RANGE, ErrorKind::InvalidFilename},
    {ERROR_INVALID_NAME, ErrorKind::InvalidFilename},
    {ERROR_BUSY, ErrorKind::ResourceBusy},
    {ERROR_SHARING_VIOLATION, ErrorKind::ResourceBusy},
    {ERROR_CANT_RESOLVE_FILENAME, ErrorKind::FilesystemLoop},
    {ERROR_NOT_SAME_DEVICE, ErrorKind::CrossesDevices},
    {ERROR_TOO_MANY_LINKS, ErrorKind::TooManyLinks},
    {ERROR_NEGATIVE_SEEK, ErrorKind::NotSeekable},
    {ERROR_SEEK_ON_DEVICE, ErrorKind::NotSeekable},
    {ERROR_FILE_TOO_LARGE, ErrorKind::FileTooLarge},
    {ERROR_POSSIBLE_DEADLOCK, ErrorKind::Deadlock},
    {ERROR_NETNAME_DELETED, ErrorKind::ConnectionReset},
    {WSAECONNREFUSED, ErrorKind::ConnectionRefused},
    {WSAECONNRESET, ErrorKind::ConnectionReset},
    {WSAECONNABORTED, ErrorKind::ConnectionAborted},
    {WSAENOTCONN, ErrorKind::NotConnected},
    {WSAEADDRINUSE, ErrorKind::AddrInUse},
    {WSAEADDRNOTAVAIL, ErrorKind::AddrNotAvailable},
    {WSAENETDOWN, ErrorKind::NetworkDown},
    {WSAENETUNREACH, ErrorKind::NetworkUnreachable},
    {WSAEHOSTUNREACH, ErrorKind::HostUnreachable},
    {WSAEWOULDBLOCK, ErrorKind::WouldBlock},
};

// The C library's error numbers that the program meets, as the system codes
// that carry the same meaning; Os errors on Windows always hold those.
struct ErrnoCode {
  int errno_value;
  DWORD code;
};

// The translation loses detail: EACCES and EPERM both become ERROR_ACCESS_DENIED. For an errno
// value to get a kind of its own, its system code must also be in kSystemKinds;
// ERROR_INVALID_HANDLE is not, so EBADF comes out Uncategorized.
constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EEXIST, ERROR_ALREADY_EXISTS},
    {EPIPE, ERROR_BROKEN_PIPE},
    {ENOTDIR, ERROR_DIRECTORY},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {EROFS, ERROR_WRITE_PROTECT},
    {ENOSPC, ERROR_DISK_FULL},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EBUSY, ERROR_BUSY},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {ESPIPE, ERROR_SEEK_ON_DEVICE},
    {EFBIG, ERROR_FILE_TOO_LARGE},
    {EDEADLK, ERROR_POSSIBLE_DEADLOCK},
    {ENOSYS, ERROR_CALL_NOT_IMPLEMENTED},
    {EBADF, ERROR_INVALID_HANDLE},
    {EISDIR, kDirectoryNotSupported},
};

ErrorKind kind_of_system_code(DWORD code) { return kind_in(kSystemKinds, code); }

}  // namespace

// Goes by way of the system code, so that an errno value and its translated error agree on the
// kind: ENOTEMPTY leads to ERROR_DIR_NOT_EMPTY and from there to DirectoryNotEmpty.
ErrorKind kind_of_errno(int code) {
  for (const auto& entry : kErrnoCodes) {
    if (entry.errno_value == code) return kind_of_system_code(entry.code);
  }
  return ErrorKind::Uncategorized;
}

std::string errno_message(int code) {
  char buffer[256] = {};
  // strerror_s returns 0 when it has filled the buffer.
  return strerror_s(buffer, sizeof buffer, code) == 0 ? std::string(buffer) : "Unknown error";
}

std::string os_code_message(int code) {
  wchar_t* buffer = nullptr;
  // The system allocates the buffer itself and stores its address in the pointer, which is why a
  // pointer to the pointer is passed as text below. Placeholders such as %1 are left as they are,
  // since there are no arguments to fill them.
  const DWORD flags =
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  const DWORD length = FormatMessageW(flags, nullptr, static_cast<DWORD>(code), 0,
                                      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) {
    // Read at once, before the formatting below can make a call that changes it.
    const DWORD failure = GetLastError();
    return fmt::format("OS Error {} (FormatMessageW() returned error {})", code, failure);
  }
  std::wstring_view text(buffer, length);
  // The system's messages end with a line break (and sometimes a blank).
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
    text.remove_suffix(1);
  }
  // The view points into the system's buffer, so the text must be converted before that is freed.
  std::string message = wide_text::narrow(text);
  LocalFree(buffer);
  return message;
}

Error Error::from_os_code(int code) {
  // Codes are unsigned to the system and int in Error; the cast brings back the same 32 bits, even
  // for a code that is negative as an int.
  Error error(Shape::Os, kind_of_system_code(static_cast<DWORD>(code)));
  error.os_code_ = code;
  return error;
}

// ENOENT, for example, becomes an Os error with code 2, ERROR_FILE_NOT_FOUND.
Error Error::from_errno(int code) {
  for (const auto& entry : kErrnoCodes) {
    if (entry.errno_value == code) return from_os_code(static_cast<int>(entry.code));
  }
  // The number is not kept as an OS code here, because rendering would look it up among the
  // system's messages and show an unrelated one. The kind is Uncategorized, as the same table has
  // just been searched in vain.
  return with_message(kind_of_errno(code), errno_message(code));
}

// The last error belongs to the calling thread and later system calls may replace it, so this must
// come right after the failed call.
Error Error::last_os_error() { return from_os_code(static_cast<int>(GetLastError())); }

}  // namespace platform
