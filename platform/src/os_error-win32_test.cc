/*
 * Checks on Windows that system codes get their kinds, that the system's message is rendered in
 * the common format, and that the last error and errno values both end up as system codes.
 */
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "golden_runner/platform/os_error.h"

namespace platform {
namespace {

// ERROR_INVALID_FUNCTION has no table entry and shows the fallback.
TEST(OsErrorOnWindows, SystemCodesMapToTheirKinds) {
  const struct {
    DWORD code;
    ErrorKind kind;
  } cases[] = {{ERROR_FILE_NOT_FOUND, ErrorKind::NotFound},
               {ERROR_PATH_NOT_FOUND, ErrorKind::NotFound},
               {ERROR_ACCESS_DENIED, ErrorKind::PermissionDenied},
               {ERROR_ALREADY_EXISTS, ErrorKind::AlreadyExists},
               {ERROR_BROKEN_PIPE, ErrorKind::BrokenPipe},
               {ERROR_DIR_NOT_EMPTY, ErrorKind::DirectoryNotEmpty},
               {ERROR_INVALID_PARAMETER, ErrorKind::InvalidInput},
               {ERROR_INVALID_FUNCTION, ErrorKind::Uncategorized}};
  for (const auto& c : cases) {
    EXPECT_EQ(Error::from_os_code(static_cast<int>(c.code)).kind(), c.kind) << c.code;
  }
}

// The system's message, without its line break, in the same shapes as on
// other systems.
TEST(OsErrorOnWindows, RendersTheSystemsMessage) {
  const Error error = Error::from_os_code(ERROR_FILE_NOT_FOUND);
  const std::string text = error.text();
  EXPECT_TRUE(text.ends_with(" (os error 2)")) << text;
  // There must be some message before the suffix.
  EXPECT_GT(text.size(), std::string(" (os error 2)").size());
  EXPECT_EQ(text.find('\n'), std::string::npos);
  // The wording depends on the system's language, so the message is cut out of text() and then
  // expected again in debug().
  const std::string message = text.substr(0, text.size() - std::string(" (os error 2)").size());
  EXPECT_EQ(error.debug(), "Os { code: 2, kind: NotFound, message: \"" + message + "\" }");
}

TEST(OsErrorOnWindows, LastOsErrorReadsGetLastError) {
  SetLastError(ERROR_ACCESS_DENIED);
  const Error error = Error::last_os_error();
  EXPECT_EQ(error.os_code(), 5);
  EXPECT_EQ(error.kind(), ErrorKind::PermissionDenied);
}

TEST(OsErrorOnWindows, ErrnoValuesBecomeTheSystemsCodes) {
  // ENOENT has the number 2 in both numberings. EACCES does not: as errno it is 13 and as a system
  // code 5, so its kind shows that a translation took place.
  EXPECT_EQ(Error::from_errno(ENOENT).os_code(), 2);
  EXPECT_EQ(Error::from_errno(EACCES).kind(), ErrorKind::PermissionDenied);
}

}  // namespace
}  // namespace platform
