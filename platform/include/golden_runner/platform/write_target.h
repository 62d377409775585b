#pragma once

// What a path that the program was told to write to names, with symbolic
// links followed: the writers of result files, the log file and golden files
// decide from it whether they may replace the file, must write through it
// (a terminal, /dev/null, a pipe) or must leave it alone.

#include <filesystem>
#include <string_view>

#include "golden_runner/platform/result.h"

namespace platform {

enum class TargetKind {
  missing,    // nothing there yet: a new file may be made
  regular,    // a file that may be replaced
  stream,     // a character device, a FIFO, or a file reached through a link to
              // an open descriptor (/dev/stdout): written through, never replaced
  forbidden,  // a directory, a block device, a socket, ...: never touched
};

struct WriteTarget {
  std::filesystem::path path;  // the path once every link is followed
  TargetKind kind;
  std::string_view type_name;  // "directory", "block device", ... for messages
};

enum class Links { follow, refuse };

// Follows `path` through symbolic links (relative ones from the link's own
// directory) to what it names. A link that leads to nothing gives the path
// it leads to, as missing. With Links::refuse a link is not followed and is
// itself forbidden. Errors: a chain of links too long or circular
// (FilesystemLoop), or a path whose parts cannot be examined.
Result<WriteTarget> resolve_write_target(const std::filesystem::path& path,
                                         Links links = Links::follow);

// Whether two paths to be written name one file that would be replaced,
// emptied or removed (a regular file, or one still to be made): the same
// file through links, hard links or another spelling of the path. Devices
// and FIFOs, which are written through, never count.
bool same_replaced_file(const std::filesystem::path& first, const std::filesystem::path& second);

// The error of a target that may not be replaced: "PATH is a TYPE, not a
// regular file", of the kind IsADirectory for a directory, else InvalidInput.
Error not_a_regular_file(const WriteTarget& target);

}  // namespace platform
