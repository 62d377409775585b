/*
 * Works out which file a start of the command would run: a program with a slash is taken as a
 * path, a bare one is tried in each PATH entry in turn.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "process_common.h"

namespace platform {
namespace {

bool is_executable_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

bool is_bare_program_name(std::string_view program) { return program.find('/') == program.npos; }

// posix_spawnp searches this process's own PATH (the C library's default
// when it is unset); an empty entry is the working directory.
std::optional<std::string> program_location(const Command& command) {
  if (!is_bare_program_name(command.program)) {
    struct stat info {};
    // Existence is enough here, so a directory or a file without execute permission is also given
    // back.
    if (::stat(command.program.c_str(), &info) != 0) return std::nullopt;
    return command.program;
  }
  const char* set = std::getenv("PATH");
  const std::string path = set != nullptr ? set : "/bin:/usr/bin";
  std::size_t start = 0;
  // With `<=` an empty last entry still counts: "/bin:" has size 5, and the pass with start 5
  // tries ".".
  while (start <= path.size()) {
    std::size_t end = path.find(':', start);
    if (end == path.npos) end = path.size();
    const std::string directory = path.substr(start, end - start);
    start = end + 1;
    const std::string candidate = (directory.empty() ? "." : directory) + "/" + command.program;
    if (is_executable_file(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace platform
