/*
 * Stops one vesk or all listed ones, each through stop_vesk, which reports its own result.
 */
#include <ostream>

#include "arguments.h"
#include "command.h"
#include "session.h"
#include "veskery.h"

namespace vesk {

Status stop_vesk(const Invocation& call, const StateDir& state, std::string_view id) {
  // The vesk goes first: if its removal fails, the session records still name it and a later
  // session cleanup can try again.
  std::error_code error = remove_vesk(state, id);
  if (!error) error = forget_member(state, id);
  if (error) {
    call.err << "vesk: cannot stop " << id << ": " << error.message() << '\n';
    return Status::failed;
  }
  call.err << "STOPPED:" << id << '\n';
  return Status::ok;
}

Status stop_command(const Invocation& call) {
  std::string_view target = call.args[0];
  // Cannot clash with an id, since a valid name never begins with '-'.
  bool all = target == "--all";
  if (!all && !require_name(call, "ID", target)) return Status::usage;
  auto state = locate_state(call);
  if (!state) return Status::failed;

  if (!all) return stop_vesk(call, *state, target);
  const auto ids = listed_vesk_ids(call, *state);
  if (!ids) return Status::failed;
  Status status = Status::ok;
  for (const auto& id : *ids) {
    if (stop_vesk(call, *state, id) != Status::ok) status = Status::failed;
  }
  return status;
}

}  // namespace vesk
