/*
 * Turns the environment into a root directory, and names into paths below it, without touching the
 * disk. Longer paths are built on shorter ones, so the marker and the inbox inherit the name check
 * made for their vesk.
 */
#include "state_dir.h"

#include <ostream>
#include <stdexcept>
#include <string>

#include "golden_runner/platform/path_text.h"
#include "name.h"

namespace vesk {
namespace {

// Hands the name back so the check can sit inside a path expression. The looser rule applies:
// ".hidden" passes, ".." throws.
std::string_view checked(std::string_view name) {
  if (!is_plain_name(name)) {
    throw std::invalid_argument("vesk: refusing to build a path from the name " + quote_text(name));
  }
  return name;
}

}  // namespace

std::optional<StateDir> StateDir::locate(const Environment& env) {
  // An empty value falls through to home; taken as a root, it would give paths relative to the
  // working directory.
  if (env.qev_home && !env.qev_home->empty()) {
    return StateDir(platform::path_from_text(*env.qev_home));
  }
  if (env.home && !env.home->empty()) return StateDir(platform::path_from_text(*env.home) / ".qev");
  return std::nullopt;
}

std::filesystem::path StateDir::vesk(std::string_view id) const { return veskery() / checked(id); }

std::filesystem::path StateDir::ready_marker(std::string_view id) const {
  return vesk(id) / "ready";
}

std::filesystem::path StateDir::inbox(std::string_view id) const { return vesk(id) / "inbox"; }

std::filesystem::path StateDir::session(std::string_view session) const {
  return sessions() / checked(session);
}

std::filesystem::path StateDir::session_member(std::string_view session_name,
                                               std::string_view id) const {
  return session(session_name) / checked(id);
}

std::optional<StateDir> locate_state(const Invocation& call) {
  auto state = StateDir::locate(call.env);
  if (!state) {
    call.err << "vesk: cannot find the state directory: neither QEV_HOME nor HOME is set\n";
  }
  return state;
}

}  // namespace vesk
