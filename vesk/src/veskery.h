#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "state_dir.h"

namespace vesk {

// Creates the vesk `id` with its inbox and ready marker. Setting up a vesk
// that exists changes nothing and keeps its messages.
std::error_code set_up_vesk(const StateDir& state, std::string_view id);

// Whether the vesk `id` exists and accepts messages (has its ready marker).
bool is_ready(const StateDir& state, std::string_view id);

// Removes the vesk `id` with its messages; a vesk that does not exist is
// no error. The directory is first renamed out of veskery/, so the vesk
// disappears at once even while deliveries into it are under way.
std::error_code remove_vesk(const StateDir& state, std::string_view id);

// The ids of every vesk directory, sorted, including ones without a ready
// marker; none when nothing was ever set up.
std::vector<std::string> vesk_ids(const StateDir& state, std::error_code& error);

// vesk_ids, or a message on call.err and nothing.
std::optional<std::vector<std::string>> listed_vesk_ids(const Invocation& call,
                                                        const StateDir& state);

// The names of the entries of `dir` that are valid names, sorted; none when
// `dir` does not exist.
std::vector<std::string> named_entries(const std::filesystem::path& dir, std::error_code& error);

}  // namespace vesk
