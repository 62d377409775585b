#pragma once

// What every golden case starts from: the project's fixed locations, an
// isolated home directory with the tool's settings file, and the golden
// files (read by the golden library's checks).

#include <filesystem>
#include <string>
#include <string_view>

#include "golden_runner/golden/files.h"
#include "golden_runner/platform/temp_dir.h"

namespace golden_vesk {

// The project tree the suite was built from (fixed at build time).
std::filesystem::path project_root();

// Where the golden files lie in the project tree.
inline constexpr std::string_view kGoldenDirInProject = "tests/golden/vesk";

// project_root/tests/golden/vesk.
std::filesystem::path golden_dir();

// The suite's golden files: golden_dir(), named by their place in the
// project, blessed under GOLDEN_VESK_BLESS, failing in the byte-list form.
golden::GoldenFiles golden_files();

// The tool's default build output: project_root/target/debug/vesk.
std::filesystem::path vesk_bin();

// The path's text with every backslash turned into a forward slash; parts
// that are not UTF-8 become U+FFFD.
std::string slash_path(const std::filesystem::path& path);

// The settings file's content for a tool whose path text is `tool`.
std::string settings_text(std::string_view tool);

// A fresh home directory holding .claude/settings.json, which names the
// default executable, made in TEST_TMPDIR when that is set and not empty,
// else in the system's temporary directory. Removed with everything in it
// when the handle ends; what cannot be removed is named in one line on
// standard error (the case's outcome stays as it was). Fails the calling
// test when it cannot be made.
platform::TempDir setup_home();

}  // namespace golden_vesk
