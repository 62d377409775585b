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
std::error_code store_message(const StateDir& state, std::string_view id,
                              std::string_view sender, std::istream& body);

// The message files in the inbox of `id`, oldest first; none when the inbox
// does not exist.
std::vector<std::filesystem::path> inbox_files(const StateDir& state, std::string_view id,
                                               std::error_code& error);

// Reads one stored message. On failure `error` says why: a file that is
// not in the stored form gives errc::bad_message, one that is gone
// errc::no_such_file_or_directory.
std::optional<Message> load_message(const std::filesystem::path& file, std::error_code& error);

// How `read` prints a message: "From: SENDER\nLength: N\n\n", the N bytes
// of the body, and a line feed that keeps the next header on its own line.
std::string printed_record(const Message& message);

}  // namespace vesk
