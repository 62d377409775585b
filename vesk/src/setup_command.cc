/*
 * Sets up one vesk, records it for the session if one is named, and then reports it ready. Name,
 * session and state directory are settled before anything is created.
 */
#include <ostream>

#include "arguments.h"
#include "command.h"
#include "session.h"
#include "veskery.h"

namespace vesk {

Status setup_command(const Invocation& call) {
  std::string_view id = call.args[0];
  if (!require_name(call, "ID", id)) return Status::usage;
  SessionName session = session_of(call);
  if (session.status != Status::ok) return session.status;
  auto state = locate_state(call);
  if (!state) return Status::failed;

  if (auto error = set_up_vesk(*state, id)) {
    call.err << "vesk: cannot set up " << id << ": " << error.message() << '\n';
    return Status::failed;
  }
  // The vesk stays when recording fails; a repeated setup accepts what exists and tries the record
  // again.
  if (session.name) {
    if (auto error = record_member(*state, *session.name, id)) {
      call.err << "vesk: cannot record " << id << " for session " << *session.name << ": "
               << error.message() << '\n';
      return Status::failed;
    }
  }
  call.err << "READY:" << id << '\n';
  return Status::ok;
}

}  // namespace vesk
