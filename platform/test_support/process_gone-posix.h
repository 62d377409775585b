#pragma once

// Watching processes that a test does not own (a child's children) on a
// POSIX system: their pids come through files, and they must end.

#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace test_support {

// Waits (generously: the machine may be busy) for `path` to hold a pid;
// 0 when none came.
inline pid_t wait_for_pid_file(const std::filesystem::path& path) {
  using namespace std::chrono_literals;
  for (int i = 0; i < 2000; ++i) {
    std::ifstream in(path);
    pid_t pid = 0;
    if (in >> pid && pid > 0) return pid;
    std::this_thread::sleep_for(5ms);
  }
  return 0;
}

// A killed orphan stays a zombie until init reaps it, which some
// containers' init never does: a zombie counts as gone.
inline bool is_zombie(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto end_of_name = line.rfind(')');
  return end_of_name != std::string::npos && line.size() > end_of_name + 2 &&
         line[end_of_name + 2] == 'Z';
}

// Whether the process ends within 20 seconds (generous for a busy machine;
// a process that hangs still shows).
inline bool process_gone(pid_t pid) {
  using namespace std::chrono_literals;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    if ((::kill(pid, 0) != 0 && errno == ESRCH) || is_zombie(pid)) return true;
    std::this_thread::sleep_for(5ms);
  }
  return false;
}

}  // namespace test_support
