#pragma once

// The golden files of a sandbox tree under which fake_vesk, left alone,
// passes every case.

#include <filesystem>
#include <utility>

#include "files.h"

namespace e2e {

inline constexpr std::pair<const char*, const char*> kPassingGoldenFiles[] = {
    {"cleanup_session_empty.exitcode", "0\n"},
    {"deliver.exitcode", "0\n"},
    {"deliver_no_target.exitcode", "1\n"},
    {"list_empty.exitcode", "0\n"},
    {"list_empty.stdout", ""},
    {"session_resume_empty.exitcode", "0\n"},
    {"setup.exitcode", "0\n"},
    {"stop_all.exitcode", "0\n"},
    {"stop_nonexistent.exitcode", "0\n"},
    {"unknown_cmd.exitcode", "2\n"},
};

// Empties `golden_dir` (making it if need be) and writes the passing files.
inline void write_passing_golden_files(const std::filesystem::path& golden_dir) {
  std::filesystem::remove_all(golden_dir);
  std::filesystem::create_directories(golden_dir);
  for (const auto& [name, content] : kPassingGoldenFiles) write_file(golden_dir / name, content);
}

}  // namespace e2e
