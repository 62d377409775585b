#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "command.h"

namespace vesk {

// The directory that holds all of vesk's state:
//
//   <root>/veskery/<id>/ready          the marker: the vesk accepts messages
//   <root>/veskery/<id>/inbox/<name>   delivered messages, one file each
//   <root>/veskery/<id>/.incoming-*    deliveries still being written
//   <root>/sessions/<session>/<id>     the vesks a session set up
//   <root>/trash/                      vesks being removed by stop
//
// Every name joined here must pass is_valid_name; a name that does not is a
// programming error and throws std::invalid_argument rather than building
// a path that could lead elsewhere.
class StateDir {
 public:
  explicit StateDir(std::filesystem::path root) : root_(std::move(root)) {}

  // QEV_HOME when set and not empty, else HOME/.qev; nothing when neither
  // is set.
  static std::optional<StateDir> locate(const Environment& env);

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path veskery() const { return root_ / "veskery"; }
  std::filesystem::path vesk(std::string_view id) const;
  std::filesystem::path ready_marker(std::string_view id) const;
  std::filesystem::path inbox(std::string_view id) const;
  std::filesystem::path sessions() const { return root_ / "sessions"; }
  std::filesystem::path session(std::string_view session) const;
  std::filesystem::path session_member(std::string_view session, std::string_view id) const;
  std::filesystem::path trash() const { return root_ / "trash"; }

 private:
  std::filesystem::path root_;
};

// StateDir::locate, or a message on call.err and nothing.
std::optional<StateDir> locate_state(const Invocation& call);

}  // namespace vesk
