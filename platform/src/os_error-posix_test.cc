/*
 * Checks how errno values become errors on POSIX systems: their kinds, the two renderings of each
 * shape of error, and the wrapping of an error with a path. Expected values are written out as
 * whole strings, so the exact punctuation and escaping are part of what is tested. The system
 * messages in them are the C library's English ones.
 */
#include "golden_runner/platform/os_error.h"

#include <cerrno>

#include <gtest/gtest.h>

namespace platform {
namespace {

// ENOEXEC stands for real codes that the table does not list, and 0 for no error at all; both must
// give Uncategorized.
TEST(OsError, ErrnoValuesMapToTheirKinds) {
  struct Case {
    int code;
    // Kinds are compared by name, which covers the lookup of the name as well.
    std::string_view kind;
  } cases[] = {
      {ENOENT, "NotFound"},
      {EACCES, "PermissionDenied"},
      {EPERM, "PermissionDenied"},
      {EEXIST, "AlreadyExists"},
      {ENOTDIR, "NotADirectory"},
      {EISDIR, "IsADirectory"},
      {ENOTEMPTY, "DirectoryNotEmpty"},
      {EROFS, "ReadOnlyFilesystem"},
      {ENOSPC, "StorageFull"},
      {EDQUOT, "FilesystemQuotaExceeded"},
      {ELOOP, "FilesystemLoop"},
      {EAGAIN, "WouldBlock"},
      {EINTR, "Interrupted"},
      {E2BIG, "ArgumentListTooLong"},
      {ETXTBSY, "ExecutableFileBusy"},
      {ENAMETOOLONG, "InvalidFilename"},
      {ENOEXEC, "Uncategorized"},
      {0, "Uncategorized"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kind_name(kind_of_errno(c.code)), c.kind) << "errno " << c.code;
  }
}

// text() is the short form and debug() the structured one. A custom error shows its display text
// in the first and its wrapped text, unquoted, in the second; an error of a kind alone falls back
// to the kind's description.
TEST(OsError, RendersEachShape) {
  struct Case {
    Error error;
    std::string text;
    std::string debug;
  } cases[] = {
      {Error::from_errno(ENOENT), "No such file or directory (os error 2)",
       R"(Os { code: 2, kind: NotFound, message: "No such file or directory" })"},
      {Error::from_errno(EACCES), "Permission denied (os error 13)",
       R"(Os { code: 13, kind: PermissionDenied, message: "Permission denied" })"},
      {Error::with_message(ErrorKind::InvalidData, "stream did not contain valid UTF-8"),
       "stream did not contain valid UTF-8",
       R"(Error { kind: InvalidData, message: "stream did not contain valid UTF-8" })"},
      {Error::custom(ErrorKind::NotFound, "shown", "Kind(NotFound)"), "shown",
       "Custom { kind: NotFound, error: Kind(NotFound) }"},
      {Error::of_kind(ErrorKind::NotFound), "entity not found", "Kind(NotFound)"},
      {Error::of_kind(ErrorKind::Uncategorized), "uncategorized error", "Kind(Uncategorized)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.error.text(), c.text);
    EXPECT_EQ(c.error.debug(), c.debug);
  }
}

TEST(OsError, LastOsErrorReadsErrno) {
  // Nothing may come between this and the next line, or errno could change.
  errno = ENOTDIR;
  const Error error = Error::last_os_error();
  EXPECT_EQ(error.os_code(), ENOTDIR);
  EXPECT_EQ(error.kind(), ErrorKind::NotADirectory);
}

TEST(OsError, UnknownErrnoStillHasAMessage) {
  // No table entry has this number, yet the error must keep it and show it.
  const Error error = Error::from_errno(4242);
  EXPECT_EQ(error.debug(),
            R"(Os { code: 4242, kind: Uncategorized, message: "Unknown error 4242" })");
}

TEST(OsError, PathErrorKeepsTheKindAndNamesThePath) {
  // The path holds a quote and a backslash, so both must come out escaped: a"b\c is shown as
  // a\"b\\c. The kind is that of the wrapped error, so callers can still decide by it.
  const Error error = path_error(Error::from_errno(EACCES), R"(/x/a"b\c)");
  EXPECT_EQ(error.kind(), ErrorKind::PermissionDenied);
  EXPECT_EQ(error.text(), R"(Permission denied (os error 13) at path "/x/a\"b\\c")");
  EXPECT_EQ(error.debug(),
            R"(Custom { kind: PermissionDenied, error: PathError { path: "/x/a\"b\\c", )"
            R"(err: Os { code: 13, kind: PermissionDenied, message: "Permission denied" } } })");
}

}  // namespace
}  // namespace platform
