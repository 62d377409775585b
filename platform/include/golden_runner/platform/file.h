#pragma once

// The one file layer: files opened by path, whole files read and written,
// bytes written to a descriptor, and files replaced whole. On Windows a
// path's UTF-16 form is opened, so that a name with any characters opens
// that very file whatever the code page; on POSIX systems the path's bytes
// are.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "golden_runner/platform/os_error.h"
#include "golden_runner/platform/result.h"

namespace platform {

struct CFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using CFile = std::unique_ptr<std::FILE, CFileCloser>;

// Opens `path` with fopen's `mode` ("wb", "rb", ...), or gives the C
// library's error.
Result<CFile> open_c_file(const std::filesystem::path& path, const char* mode);

// The error of a C stream call that failed (fopen, fwrite, fflush, fseek,
// fread, fclose): the error number the C library set, or Other where it set
// none. Set errno to 0 before the call, so that an old number is not taken
// for its error.
Error c_stream_error();

// The whole file as bytes. Only a regular file is read: a named pipe would
// block and a device may never end, so they are refused at once with an
// InvalidInput error saying what the file is ("the file is a named pipe
// (FIFO), not a regular file"). A directory gives the system's error.
Result<std::string> read_file(const std::filesystem::path& path);

// Creates or empties the file and writes `content` in full.
Result<void> write_file(const std::filesystem::path& path, std::string_view content);

// Writes every byte to the file descriptor, unbuffered, going on after
// partial writes and interrupted calls. The error is the first one the
// system reports (a write that accepts nothing is WriteZero). A reader that
// went away gives BrokenPipe, never a signal that ends the process.
Result<void> write_all(int descriptor, std::string_view bytes);

// The process's standard output and standard error, written with write_all
// in one piece, so that a line stays whole beside other threads' and
// processes' output. Errors are ignored: these carry warnings and last
// words, which have nowhere else to go.
void write_to_stdout(std::string_view bytes);
void write_to_stderr(std::string_view bytes);

// The I/O error behind a std::filesystem error code: the system's own codes
// (system category) and the C library's error numbers (generic category)
// as the errors they stand for, anything else with its message.
Error error_from(const std::error_code& code);

// Replacing a file's whole content so that a reader, or a crash, only ever
// meets the old content or the new one, never a part of either.
//
// Writes `content` to a new file beside `path` (a hidden name: "." and the
// file's name, ".new-" and six letters or digits, made for this writer
// alone), flushes it to the storage device and renames it over `path`. An
// existing file's permission bits are kept (where the system has them); a
// new one gets the usual ones. On any error the temporary file is removed
// and `path` is left as it was. A symbolic link is followed: the file it
// leads to is replaced and the link kept. A path that names anything but a
// regular file (a device, a FIFO, a directory) is refused (InvalidInput;
// IsADirectory for a directory) and left alone.
Result<void> replace_file_atomically(const std::filesystem::path& path, std::string_view content);

// Where content made in pieces goes; gives the first write error.
using PieceWriter = std::function<Result<void>(std::string_view)>;
// Content too large to hold whole: hands its pieces, in order, to the
// writer it is given, and gives back the first error.
using ContentPieces = std::function<Result<void>(const PieceWriter&)>;

// The same, with the content written piece by piece.
Result<void> replace_file_atomically(const std::filesystem::path& path,
                                     const ContentPieces& content);

// Removes from `directory` the temporary files of replace_file_atomically's
// naming that a writer killed mid-way left, once nothing has changed them
// for `age` (a live writer's file is younger). Only regular files are
// removed; errors are ignored. Gives the names of the removed files.
std::vector<std::filesystem::path> sweep_abandoned_replacements(
    const std::filesystem::path& directory, std::chrono::seconds age);

// Creates `path` empty when it does not exist; leaves an existing file as it is.
Result<void> touch_file(const std::filesystem::path& path);

}  // namespace platform
