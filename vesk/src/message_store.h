#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "state_dir.h"

namespace vesk {

// A delivered message. On disk it is one file in the inbox: the line
// "From: SENDER" and then the body, byte for byte as it was read.
struct Message {
  std::string sender;
  std::string body;
};

// Stores everything `body` holds as a message from `sender` in the inbox of
// `id`. The message is written to a temporary file in the vesk's
// directory, synced and then renamed into the inbox under a name that no
// other delivery can take, so concurrent deliveries lose nothing and a
// reader sees either the whole message or none of it. Names sort in
// delivery order.
std::error_code store_message(const StateDir& state, std::string_view id, std::string_view sender,
                              std::istream& body);

// The message files in the inbox of `id`, oldest first; none when the inbox
// does not exist.
std::vector<std::filesystem::path> inbox_files(const StateDir& state, std::string_view id,
                                               std::error_code& error);

struct PrintOutcome {
  std::error_code error;
  bool begun = false;  // whether any of the record was written
};

// Writes the stored message `file` to `out` as `read` prints it:
// "From: SENDER\nLength: N\n\n", the N bytes of the body, and a line feed
// that keeps the next header on its own line. The body is streamed in
// chunks: a large message is never held in memory.
// Before anything is written: errc::no_such_file_or_directory for a file
// that is gone, errc::bad_message for one not in the stored form,
// errc::io_error for one that cannot be read. Once the record has begun:
// errc::io_error when the file could not be read to its end; a failed
// write shows in `out`'s state.
PrintOutcome print_message(const std::filesystem::path& file, std::ostream& out);

// Removes what deliveries that were killed mid-write left in the vesk's
// directory: its ".incoming-*" files not written to for over a minute.
// Errors are ignored (another process may be removing them too).
void remove_abandoned_deliveries(const StateDir& state, std::string_view id);

}  // namespace vesk
