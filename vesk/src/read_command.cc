#include <ostream>

#include "arguments.h"
#include "command.h"
#include "message_store.h"
#include "veskery.h"

namespace vesk {

Status read_command(const Invocation& call) {
  std::string_view id = call.args[0];
  if (!require_name(call, "ID", id)) return Status::usage;
  auto state = locate_state(call);
  if (!state) return Status::failed;

  std::error_code error;
  if (!std::filesystem::is_directory(state->vesk(id), error)) {
    call.err << "NO_PERCH:" << id << '\n';
    return Status::failed;
  }
  auto files = inbox_files(*state, id, error);
  if (error) {
    call.err << "vesk: cannot read the inbox of " << id << ": " << error.message() << '\n';
    return Status::failed;
  }
  Status status = Status::ok;
  for (const auto& file : files) {
    const PrintOutcome printed = print_message(file, call.out);
    if (printed.error == std::errc::no_such_file_or_directory) continue;  // another reader took it
    if (printed.error && !printed.begun) {
      call.err << "vesk: leaving " << file.filename().string() << " in the inbox of " << id << ": "
               << printed.error.message() << '\n';
      status = Status::failed;
      continue;
    }
    if (printed.error) {
      // Part of the record is out: the rest of the output can no longer be
      // split by its lengths, so nothing more is printed.
      call.err << "vesk: cannot read " << file.filename().string() << " in the inbox of " << id
               << " to its end: " << printed.error.message()
               << "; it and the rest stay in the inbox\n";
      return Status::failed;
    }
    // Removed only once it has surely been written out; a message that
    // could not be written stays for the next read.
    call.out << std::flush;
    if (!call.out) {
      call.err << "vesk: cannot write to standard output; the rest stays in the inbox\n";
      return Status::failed;
    }
    std::error_code removal;
    std::filesystem::remove(file, removal);
    if (removal) {
      call.err << "vesk: cannot remove " << file.filename().string() << " from the inbox of " << id
               << ": " << removal.message() << '\n';
      return Status::failed;
    }
  }
  return status;
}

}  // namespace vesk
