/*
 * Makes Os errors out of errno values on POSIX systems, where the system's code and errno are the
 * same number. The functions named for OS codes therefore just pass on to the errno ones. An error
 * stores its code and the kind found in the table; the message is looked up with strerror_r only
 * when someone asks for it.
 */
#include "golden_runner/platform/os_error.h"

#include <cerrno>
#include <cstring>

#include "code_kinds.h"
#include "os_code_message.h"

namespace platform {
namespace {

// Several codes may share a kind, as EACCES and EPERM do. A code without an entry, such as
// ENOEXEC, becomes Uncategorized.
constexpr CodeKind<int> kErrnoKinds[] = {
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
    {EDQUOT, ErrorKind::FilesystemQuotaExceeded},
    {EINVAL, ErrorKind::InvalidInput},
    {ETIMEDOUT, ErrorKind::TimedOut},
    {EINTR, ErrorKind::Interrupted},
    {ENOSYS, ErrorKind::Unsupported},
    {ENOMEM, ErrorKind::OutOfMemory},
    {E2BIG, ErrorKind::ArgumentListTooLong},
    {ETXTBSY, ErrorKind::ExecutableFileBusy},
    {ENAMETOOLONG, ErrorKind::InvalidFilename},
    {EBUSY, ErrorKind::ResourceBusy},
    {ELOOP, ErrorKind::FilesystemLoop},
    {EXDEV, ErrorKind::CrossesDevices},
    {EMLINK, ErrorKind::TooManyLinks},
    {ESPIPE, ErrorKind::NotSeekable},
    {EFBIG, ErrorKind::FileTooLarge},
    {ESTALE, ErrorKind::StaleNetworkFileHandle},
    {EDEADLK, ErrorKind::Deadlock},
    {ECONNABORTED, ErrorKind::ConnectionAborted},
    {ENOTCONN, ErrorKind::NotConnected},
    {EADDRINUSE, ErrorKind::AddrInUse},
    {EADDRNOTAVAIL, ErrorKind::AddrNotAvailable},
    {ENETDOWN, ErrorKind::NetworkDown},
    {ENETUNREACH, ErrorKind::NetworkUnreachable},
    {EHOSTUNREACH, ErrorKind::HostUnreachable},
};

// strerror_r comes in two flavours: GNU returns the text (which may be a
// static string), XSI fills the buffer and returns a status.
[[maybe_unused]] const char* strerror_text(const char* gnu_result, const char*) {
  return gnu_result;
}
// The return type of strerror_r picks the overload at compile time, which leaves the other one
// unused; hence maybe_unused on both.
[[maybe_unused]] const char* strerror_text(int xsi_status, const char* buffer) {
  // After a failure the buffer cannot be relied on to hold a message.
  return xsi_status == 0 ? buffer : "Unknown error";
}

}  // namespace

ErrorKind kind_of_errno(int code) { return kind_in(kErrnoKinds, code); }

std::string errno_message(int code) {
  char buffer[256] = {};
  // The text may lie in the local buffer, so it is copied into the returned string before the
  // buffer goes away.
  return strerror_text(strerror_r(code, buffer, sizeof buffer), buffer);
}

Error Error::from_errno(int code) {
  Error error(Shape::Os, kind_of_errno(code));
  error.os_code_ = code;
  return error;
}

Error Error::from_os_code(int code) { return from_errno(code); }

// Call this right after the failed call: any library call in between may change errno.
Error Error::last_os_error() { return from_errno(errno); }

std::string os_code_message(int code) { return errno_message(code); }

}  // namespace platform
