/*
 * Lists and removes directories through std::filesystem, reporting failures by error code. A
 * listing that fails midway returns the entries found so far.
 */
#include "directory.h"

namespace vesk {

std::vector<DirectoryEntry> directory_entries(const std::filesystem::path& dir,
                                              std::error_code& error) {
  std::vector<DirectoryEntry> entries;
  for (std::filesystem::directory_iterator entry(dir, error), end; !error && entry != end;
       entry.increment(error)) {
    // An entry whose type cannot be read gets false for both flags and stays listed.
    std::error_code ignored;
    entries.push_back(
        {entry->path(), entry->is_directory(ignored), entry->is_regular_file(ignored)});
  }
  return entries;
}

std::error_code remove_tree(const std::filesystem::path& path) {
  std::error_code error;
  std::filesystem::remove_all(path, error);
  return error;
}

}  // namespace vesk
