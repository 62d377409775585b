#include <ostream>

#include "command.h"
#include "session.h"
#include "veskery.h"

namespace vesk {
namespace {

// The vesks recorded for the session of VESK_SESSION, with the state they
// live in. Nothing to do (status ok, nothing said) without a session or
// without any state.
struct SessionVesks {
  Status status = Status::ok;
  std::optional<StateDir> state;
  std::string session;
  std::vector<std::string> ids;
};

SessionVesks session_vesks(const Invocation& call) {
  SessionVesks found;
  SessionName session = session_of(call);
  if (!session.name) {
    found.status = session.status;
    return found;
  }
  found.state = locate_state(call);
  if (!found.state) {
    found.status = Status::failed;
    return found;
  }
  found.session = *session.name;
  std::error_code error;
  found.ids = session_members(*found.state, found.session, error);
  if (error) {
    call.err << "vesk: cannot read the record of session " << found.session << ": "
             << error.message() << '\n';
    found.status = Status::failed;
  }
  return found;
}

}  // namespace

// At a session's start: every vesk the session set up is ready again,
// re-created if it went missing (its messages, if any survived, kept).
Status session_resume_command(const Invocation& call) {
  SessionVesks found = session_vesks(call);
  if (found.status != Status::ok || !found.state) return found.status;
  Status status = Status::ok;
  for (const auto& id : found.ids) {
    if (auto error = set_up_vesk(*found.state, id)) {
      call.err << "vesk: cannot set up " << id << ": " << error.message() << '\n';
      status = Status::failed;
      continue;
    }
    call.err << "READY:" << id << '\n';
  }
  return status;
}

// At a session's end: stops every vesk the session set up, then forgets
// the session.
Status cleanup_session_command(const Invocation& call) {
  SessionVesks found = session_vesks(call);
  if (found.status != Status::ok || !found.state) return found.status;
  Status status = Status::ok;
  for (const auto& id : found.ids) {
    if (stop_vesk(call, *found.state, id) != Status::ok) status = Status::failed;
  }
  if (status == Status::ok) {
    if (auto error = forget_session(*found.state, found.session)) {
      call.err << "vesk: cannot remove the record of session " << found.session << ": "
               << error.message() << '\n';
      status = Status::failed;
    }
  }
  return status;
}

}  // namespace vesk
