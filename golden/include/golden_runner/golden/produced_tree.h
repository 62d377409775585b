#pragma once

// A directory a tool writes, against a golden copy of it: every regular
// file below the golden directory must be there with the same content (as
// the comparison says: redactions, wildcards), and no other file.

#include <filesystem>
#include <source_location>
#include <string_view>

#include "golden_runner/golden/files.h"
#include "golden_runner/golden/matching.h"

namespace golden {

// Compares `produced` with the golden tree `tree_name` (a directory of the
// files' directory, such as "x.out"). Fails with "the produced tree differs
// from <golden tree>/", a line for each file added, changed or missing,
// then the line difference of each changed file. In bless mode rewrites the
// golden tree instead: what differs is written, a golden file the run did
// not produce is removed, each named on standard error.
void check_produced_tree(const GoldenFiles& files, std::string_view tree_name,
                         const std::filesystem::path& produced, const Comparison& comparison = {},
                         std::source_location where = std::source_location::current());

}  // namespace golden
