#pragma once

// What TempDir needs from the system, one implementation per platform.

#include <filesystem>
#include <optional>

#include "golden_runner/platform/os_error.h"

namespace platform {

// Creates the directory, readable and writable by its owner only. An
// existing entry gives an AlreadyExists error.
std::optional<Error> make_private_directory(const std::filesystem::path& path);

// Removes the tree at `path`, at any depth with a bounded number of open
// descriptors, without following links out of it. Goes on past what it
// cannot remove; gives the first error (with the path it concerns) when
// anything remains. A tree that is already gone is no error.
std::optional<Error> remove_tree(const std::filesystem::path& path);

}  // namespace platform
