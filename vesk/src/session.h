#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "command.h"
#include "state_dir.h"

namespace vesk {

// The session named by VESK_SESSION. Nothing when it is unset or empty;
// an invalid name is reported on call.err and gives Status::usage.
struct SessionName {
  std::optional<std::string> name;
  Status status = Status::ok;
};
SessionName session_of(const Invocation& call);

// Records that `session` set up the vesk `id` (an empty file
// sessions/<session>/<id>, so concurrent setups never share a file).
std::error_code record_member(const StateDir& state, std::string_view session, std::string_view id);

// The vesks recorded for `session`, sorted.
std::vector<std::string> session_members(const StateDir& state, std::string_view session,
                                         std::error_code& error);

// Drops `id` from every session's record (the vesk was stopped).
std::error_code forget_member(const StateDir& state, std::string_view id);

// Drops the whole record of `session`.
std::error_code forget_session(const StateDir& state, std::string_view session);

}  // namespace vesk
