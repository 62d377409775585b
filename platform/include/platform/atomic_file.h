#pragma once

// Replacing a file's whole content so that a reader, or a crash, only ever
// meets the old content or the new one, never a part of either.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace platform {

// Writes `content` to a new file beside `path` (a hidden name: "." and the
// file's name, ".new-" and six letters or digits, made for this writer
// alone), flushes it to the storage device and renames it over `path`. An
// existing file's permission bits are kept (where the system has them); a
// new one gets the usual ones. On any error the temporary file is removed
// and `path` is left as it was. A symbolic link is followed: the file it
// leads to is replaced and the link kept. A path that names anything but a
// regular file (a device, a FIFO, a directory) is refused (InvalidInput)
// and left alone.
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
