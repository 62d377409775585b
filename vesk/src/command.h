#pragma once

#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vesk {

// The exit status of every command.
enum class Status : int { ok = 0, failed = 1, usage = 2 };

// The settings a command reads from the environment. main looks them up
// once, so commands (and their tests) never read the process environment.
struct Environment {
  std::optional<std::string> qev_home;  // QEV_HOME
  std::optional<std::string> home;      // HOME
  std::optional<std::string> session;   // VESK_SESSION
};

// One run of a command: its arguments after the command word, and the
// streams it talks through.
struct Invocation {
  std::span<const std::string_view> args;
  const Environment& env;
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

using Handler = Status (*)(const Invocation&);

class StateDir;

// The handlers of the command table. A handler that returns Status::usage
// has already said what was wrong; the dispatcher adds the usage line.
Status setup_command(const Invocation& call);
Status deliver_command(const Invocation& call);
Status list_command(const Invocation& call);
Status read_command(const Invocation& call);
Status stop_command(const Invocation& call);
Status session_resume_command(const Invocation& call);
Status cleanup_session_command(const Invocation& call);

// Removes the vesk `id` with its messages and session records, and says
// "STOPPED:ID" whether or not it existed.
Status stop_vesk(const Invocation& call, const StateDir& state, std::string_view id);

}  // namespace vesk
