#include "process_spawn-posix.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "golden_runner/platform/file.h"
#include "process_common.h"

extern char** environ;

namespace platform {

bool same_env_name(std::string_view a, std::string_view b) { return a == b; }

}  // namespace platform

namespace platform::child_process {
namespace {

// The child's environment (process_common.h), built fresh for it; the
// process's own environment is untouched.
class ChildEnvironment {
 public:
  explicit ChildEnvironment(const Command& command) {
    std::vector<std::string> inherited;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
      inherited.emplace_back(*entry);
    }
    entries_ = child_environment(
        command, std::move(inherited), [](const std::string& text) { return text; },
        [](const std::string& a, const std::string& b) { return same_env_name(a, b); });
    for (std::string& entry : entries_) pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);
  }

  char* const* envp() { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

// The signals this process ignores, as the kernel lists them (bit N - 1
// for signal N); nothing when the list cannot be read (no /proc). The
// process's entry, not the thread's: every thread shares the signal
// actions, and a new thread's entry costs the kernel far more to find (half
// a millisecond a start in a runner that starts a thread per test).
std::optional<std::uint64_t> ignored_signals() {
  const Result<std::string> status = read_file("/proc/self/status");
  if (!status) return std::nullopt;
  constexpr std::string_view kField = "\nSigIgn:\t";
  const std::size_t field = status.value().find(kField);
  if (field == std::string::npos) return std::nullopt;
  const char* digits = status.value().c_str() + field + kField.size();
  char* end = nullptr;
  const std::uint64_t mask = std::strtoull(digits, &end, 16);
  if (end == digits || *end != '\n') return std::nullopt;
  return mask;
}

// The signals the child starts with at their default action: SIGPIPE,
// and every other signal that this process does not ignore. Naming them
// all spares the C library's spawn a question per signal in the child (some
// versions ask about each one before they reset it): about half the system
// calls of a start. Ignored signals stay ignored in the child, as across
// any exec; when the list cannot be read, only SIGPIPE is named and the C
// library asks as before.
sigset_t signals_at_default() {
  sigset_t signals;
  ::sigemptyset(&signals);
  if (const std::optional<std::uint64_t> ignored = ignored_signals()) {
    for (int number = 1; number <= 64; ++number) {
      if (number == SIGKILL || number == SIGSTOP || ((*ignored >> (number - 1)) & 1) != 0) {
        continue;
      }
      // Refused for the C library's own signals, which it sets up itself.
      ::sigaddset(&signals, number);
    }
  }
  ::sigaddset(&signals, SIGPIPE);
  return signals;
}

class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions_);
    ::posix_spawnattr_init(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    ::posix_spawnattr_destroy(&attributes_);
    ::posix_spawn_file_actions_destroy(&actions_);
  }

  // Gives an error number, 0 on success.
  int prepare(int stdin_fd, int stdout_fd, int stderr_fd, const std::string& directory) {
    int rc = 0;
    for (const auto& [from, to] :
         {std::pair{stdin_fd, STDIN_FILENO}, std::pair{stdout_fd, STDOUT_FILENO},
          std::pair{stderr_fd, STDERR_FILENO}}) {
      if (rc == 0) rc = ::posix_spawn_file_actions_adddup2(&actions_, from, to);
    }
    // Then nothing else: close-on-exec covers our pipes, but not a
    // descriptor that another thread opens without it at the same moment
    // (a stream library's file, say), nor one the process inherited.
    if (rc == 0) rc = ::posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
    if (rc == 0 && !directory.empty()) {
      rc = ::posix_spawn_file_actions_addchdir_np(&actions_, directory.c_str());
    }
    // The child starts with no blocked signals and with SIGPIPE at its
    // default, whatever the calling thread has set up for itself.
    sigset_t none;
    ::sigemptyset(&none);
    if (rc == 0) rc = ::posix_spawnattr_setsigmask(&attributes_, &none);
    const sigset_t defaults = signals_at_default();
    if (rc == 0) rc = ::posix_spawnattr_setsigdefault(&attributes_, &defaults);
    // A process group of its own (its id is the child's pid), so that the
    // run and everything it starts can be ended together.
    if (rc == 0) rc = ::posix_spawnattr_setpgroup(&attributes_, 0);
    if (rc == 0) {
      rc = ::posix_spawnattr_setflags(
          &attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    }
    return rc;
  }

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

}  // namespace

Result<pid_t> start(const Command& command, int stdin_fd, int stdout_fd, int stderr_fd) {
  std::vector<char*> argv;
  argv.reserve(command.args.size() + 2);
  argv.push_back(const_cast<char*>(command.program.c_str()));
  for (const std::string& arg : command.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ChildEnvironment environment(command);
  const std::string program = program_for_start(command);

  SpawnSetup setup;
  if (const int rc = setup.prepare(stdin_fd, stdout_fd, stderr_fd, command.working_directory)) {
    return Error::from_errno(rc);
  }
  pid_t pid = -1;
  const int spawn_rc = ::posix_spawnp(&pid, program.c_str(), setup.actions(), setup.attributes(),
                                      argv.data(), environment.envp());
  if (spawn_rc != 0) return Error::from_errno(spawn_rc);
  return pid;
}

Result<int> wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return Error::last_os_error();
  }
  return status;
}

}  // namespace platform::child_process
