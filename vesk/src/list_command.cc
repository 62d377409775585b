/*
 * Prints a line with the message count for each vesk, in the order listed_vesk_ids gives, after
 * clearing its abandoned deliveries.
 */
#include <ostream>

#include "command.h"
#include "message_store.h"
#include "veskery.h"

namespace vesk {

Status list_command(const Invocation& call) {
  auto state = locate_state(call);
  if (!state) return Status::failed;

  const auto ids = listed_vesk_ids(call, *state);
  if (!ids) return Status::failed;
  if (ids->empty()) {
    call.err << "No vesks.\n";
    return Status::ok;
  }
  Status status = Status::ok;
  std::error_code error;
  for (const auto& id : *ids) {
    remove_abandoned_deliveries(*state, id);
    std::size_t count = inbox_files(*state, id, error).size();
    if (error) {
      call.err << "vesk: cannot read the inbox of " << id << ": " << error.message() << '\n';
      status = Status::failed;
      // One unreadable inbox does not hide the other vesks; the failure is kept in the exit status
      // while the listing goes on.
      continue;
    }
    call.out << id << '\t' << count << (count == 1 ? " message" : " messages")
             << (is_ready(*state, id) ? "" : " (not ready)") << '\n';
  }
  return status;
}

}  // namespace vesk
