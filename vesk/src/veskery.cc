/*
 * Creates, lists and removes vesks as directory trees below the state directory. Removal first
 * renames the tree into the trash and then deletes it there, so the vesk leaves the listing in one
 * step. The listing of plain-named entries also serves the session records.
 */
#include "veskery.h"

#include <algorithm>
#include <fstream>
#include <ostream>

#include "directory.h"
#include "durable_file.h"
#include "name.h"
#include "unique_name.h"

namespace vesk {
namespace {

constexpr int removal_attempts = 3;

std::error_code create_marker(const std::filesystem::path& marker) {
  std::error_code error;
  DurableFile file = DurableFile::create_new(marker, error);
  // An existing marker is success, which lets setup run again on a vesk that is already there.
  if (error == std::errc::file_exists) return {};
  if (error) return error;
  return file.close();
}

}  // namespace

std::error_code set_up_vesk(const StateDir& state, std::string_view id) {
  std::error_code error;
  std::filesystem::create_directories(state.inbox(id), error);
  if (error) return error;
  // The marker comes last, so a new vesk is not marked ready before it has an inbox.
  return create_marker(state.ready_marker(id));
}

bool is_ready(const StateDir& state, std::string_view id) {
  std::error_code ignored;
  return std::filesystem::exists(state.ready_marker(id), ignored);
}

std::error_code remove_vesk(const StateDir& state, std::string_view id) {
  std::error_code error;
  // Looks at the entry itself without following a link, so a dangling link still counts as
  // present. A vesk that is not there is already removed, which is success.
  if (!std::filesystem::exists(std::filesystem::symlink_status(state.vesk(id), error))) {
    return error == std::errc::no_such_file_or_directory ? std::error_code() : error;
  }
  // The suffix keeps apart two removals of the same id, as when a vesk is stopped, set up and
  // stopped again while the first tree is still in the trash.
  std::filesystem::path doomed = state.trash() / (std::string(id) + "-" + unique_suffix());
  std::filesystem::create_directories(state.trash(), error);
  if (error) return error;
  std::filesystem::rename(state.vesk(id), doomed, error);
  // Another stop can take the tree between the check above and this rename; the vesk is gone
  // either way.
  if (error == std::errc::no_such_file_or_directory) return {};
  if (error) return error;
  // A delivery that opened its temporary file just before the rename may
  // still add a file while the tree is being removed; a retry catches it.
  for (int attempt = 0; attempt < removal_attempts; ++attempt) {
    error = remove_tree(doomed);
    if (!error) break;
  }
  return error;
}

std::vector<std::string> named_entries(const std::filesystem::path& dir, std::error_code& error) {
  std::vector<std::string> names;
  const std::vector<DirectoryEntry> entries = directory_entries(dir, error);
  // A directory not yet created simply has no entries; other errors reach the caller with an empty
  // list.
  if (error == std::errc::no_such_file_or_directory) error.clear();
  if (error) return names;
  for (const DirectoryEntry& entry : entries) {
    std::string name = entry.path.filename().string();
    // Skipping other names matters to callers that pass these back to StateDir, which throws on a
    // name that is not plain.
    if (is_plain_name(name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> vesk_ids(const StateDir& state, std::error_code& error) {
  std::vector<std::string> ids = named_entries(state.veskery(), error);
  std::erase_if(ids, [&](const std::string& id) {
    std::error_code ignored;
    // False on an error too, so an entry that cannot be examined is left out of the list.
    return !std::filesystem::is_directory(state.vesk(id), ignored);
  });
  return ids;
}

std::optional<std::vector<std::string>> listed_vesk_ids(const Invocation& call,
                                                        const StateDir& state) {
  std::error_code error;
  std::vector<std::string> ids = vesk_ids(state, error);
  if (error) {
    call.err << "vesk: cannot list " << state.veskery().string() << ": " << error.message() << '\n';
    // Distinct from an empty list, which means that the listing worked and found no vesks.
    return std::nullopt;
  }
  return ids;
}

}  // namespace vesk
