/*
 * Keeps one directory per session with an empty file for each vesk it set up. The file names are
 * the whole record, so adding, listing and dropping a member are plain directory operations. Ids
 * and session names reach the disk through StateDir, which checks them.
 */
#include "session.h"

#include <ostream>

#include "directory.h"
#include "durable_file.h"
#include "name.h"
#include "veskery.h"

namespace vesk {

SessionName session_of(const Invocation& call) {
  const auto& session = call.env.session;
  if (!session || session->empty()) return {};
  if (!is_valid_name(*session)) {
    call.err << "vesk: invalid VESK_SESSION " << quote_text(*session)
             << ": a session name is 1 to 64 letters, digits, '.', '_' or '-', beginning with a "
                "letter or a digit\n";
    return {std::nullopt, Status::usage};
  }
  return {*session, Status::ok};
}

std::error_code record_member(const StateDir& state, std::string_view session,
                              std::string_view id) {
  std::error_code error;
  std::filesystem::create_directories(state.session(session), error);
  if (error) return error;
  DurableFile file = DurableFile::create_new(state.session_member(session, id), error);
  // A member already recorded counts as success, so a repeated setup in one session leaves a
  // single entry.
  if (error == std::errc::file_exists) return {};
  if (error) return error;
  return file.close();
}

std::vector<std::string> session_members(const StateDir& state, std::string_view session,
                                         std::error_code& error) {
  return named_entries(state.session(session), error);
}

std::error_code forget_member(const StateDir& state, std::string_view id) {
  std::error_code error;
  for (const auto& session : named_entries(state.sessions(), error)) {
    // Removal is tried in each session, whether or not it holds the vesk. Its errors are dropped,
    // so the returned error tells only whether the sessions could be listed.
    std::error_code ignored;
    std::filesystem::remove(state.session_member(session, id), ignored);
  }
  return error;
}

std::error_code forget_session(const StateDir& state, std::string_view session) {
  return remove_tree(state.session(session));
}

}  // namespace vesk
