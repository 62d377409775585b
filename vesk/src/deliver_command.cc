/*
 * Checks both names, then the ready marker, and hands the input stream to store_message, reporting
 * the result on standard error. It expects exactly two arguments and does not count them itself.
 */
#include <ostream>

#include "arguments.h"
#include "command.h"
#include "message_store.h"
#include "veskery.h"

namespace vesk {

Status deliver_command(const Invocation& call) {
  std::string_view id = call.args[0];
  std::string_view sender = call.args[1];
  if (!require_name(call, "ID", id) || !require_name(call, "SENDER", sender)) {
    return Status::usage;
  }
  auto state = locate_state(call);
  if (!state) return Status::failed;

  if (!is_ready(*state, id)) {
    call.err << "NO_PERCH:" << id << '\n';
    return Status::failed;
  }
  // Runs before this delivery creates its own temporary file, and a failed clean-up does not stop
  // the delivery.
  remove_abandoned_deliveries(*state, id);
  if (auto error = store_message(*state, id, sender, call.in)) {
    // A stop that raced the delivery took the vesk away.
    if (!is_ready(*state, id)) {
      call.err << "NO_PERCH:" << id << '\n';
    } else {
      call.err << "vesk: cannot deliver to " << id << ": " << error.message() << '\n';
    }
    return Status::failed;
  }
  call.err << "SENT:" << id << '\n';
  return Status::ok;
}

}  // namespace vesk
