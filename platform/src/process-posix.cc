#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstddef>
#include <cstring>
#include <deque>
#include <new>
#include <memory>
#include <optional>
#include <stop_token>
#include <string_view>
#include <exception>
#include <utility>
#include <vector>

#include "fd-posix.h"
#include "process_common.h"
#include "run_errors.h"

extern char** environ;

namespace platform {
namespace {

struct Pipe {
  Fd read;
  Fd write;
};

// The child's standard streams are put in place with dup2 on 0, 1 and 2;
// a pipe end that already sits on one of those (the parent runs with a
// standard stream closed) would be overwritten first, so it is moved up.
bool move_above_standard_streams(Fd& fd) {
  if (fd.get() > STDERR_FILENO) return true;
  const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0) return false;
  fd.reset(moved);
  return true;
}

// Close-on-exec, so that a child started at the same moment on another
// thread never inherits this run's ends.
std::optional<Error> make_pipe(Pipe& pipe) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return Error::last_os_error();
  pipe.read.reset(fds[0]);
  pipe.write.reset(fds[1]);
  if (!move_above_standard_streams(pipe.read) || !move_above_standard_streams(pipe.write)) {
    return Error::last_os_error();
  }
  return std::nullopt;
}

// A block of memory straight from the kernel: freeing it gives the pages
// back at once, where a freed heap block could stay resident and double
// the memory that a large output costs.
class Chunk {
 public:
  explicit Chunk(std::size_t capacity)
      : bytes_(static_cast<char*>(
            ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))),
        capacity_(capacity) {
    if (bytes_ == MAP_FAILED) throw std::bad_alloc();
  }
  Chunk(Chunk&& other) noexcept
      : bytes_(std::exchange(other.bytes_, nullptr)),
        capacity_(other.capacity_),
        used_(other.used_) {}
  Chunk& operator=(Chunk&&) = delete;
  ~Chunk() {
    if (bytes_ != nullptr) ::munmap(bytes_, capacity_);
  }

  char* free_space() { return bytes_ + used_; }
  std::size_t free_size() const { return capacity_ - used_; }
  std::size_t capacity() const { return capacity_; }
  void commit(std::size_t n) { used_ += n; }
  std::string_view bytes() const { return {bytes_, used_}; }

 private:
  char* bytes_;
  std::size_t capacity_;
  std::size_t used_ = 0;
};

// Bytes of one output stream, kept in chunks while the child runs, so that
// a growing output is never copied; they are joined into one string of the
// exact size at the end.
class StreamReader {
 public:
  explicit StreamReader(Fd fd) : fd_(std::move(fd)) {}

  // Reads until end of stream.
  void drain() {
    while (read_some() > 0) {
    }
  }

  // One read. Gives the number of bytes read; 0 means the reader is done,
  // at end of stream or after a failure. A failure drops what was read and
  // closes the pipe early, so that the child gets a broken pipe instead of
  // blocking on a pipe that nobody drains.
  std::size_t read_some() noexcept {
    if (chunks_.empty()) return read_first();
    try {
      if (chunks_.empty() || chunks_.back().free_size() == 0) {
        // 64 KiB (what a pipe holds by default) first, then twice the last.
        const std::size_t capacity =
            chunks_.empty() ? kFirstChunk : std::min(2 * chunks_.back().capacity(), kLargestChunk);
        chunks_.emplace_back(capacity);
      }
    } catch (const std::bad_alloc&) {
      fail();
      return 0;
    }
    Chunk& chunk = chunks_.back();
    for (;;) {
      const ssize_t n = ::read(fd_.get(), chunk.free_space(), std::min(chunk.free_size(), kLargestRead));
      if (n > 0) {
        chunk.commit(static_cast<std::size_t>(n));
        return static_cast<std::size_t>(n);
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) chunks_.clear();
      fd_.reset();
      return 0;
    }
  }

  int fd() const { return fd_.get(); }

  // Stops reading, keeping what was read: a process out of reach still
  // holds the stream.
  void give_up() noexcept { fd_.reset(); }

  // The first read goes to the stack: a stream that stays empty, as most
  // do, costs no chunk of its own.
  std::size_t read_first() noexcept {
    char buffer[kFirstChunk];
    ssize_t n;
    do {
      n = ::read(fd_.get(), buffer, sizeof buffer);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
      fd_.reset();
      return 0;
    }
    try {
      chunks_.emplace_back(kFirstChunk);
    } catch (const std::bad_alloc&) {
      fail();
      return 0;
    }
    std::memcpy(chunks_.back().free_space(), buffer, static_cast<std::size_t>(n));
    chunks_.back().commit(static_cast<std::size_t>(n));
    return static_cast<std::size_t>(n);
  }

  // Moves the bytes into one string, giving back each chunk once copied.
  std::string take() {
    std::size_t total = 0;
    for (const Chunk& chunk : chunks_) total += chunk.bytes().size();
    std::string bytes;
    bytes.reserve(total);
    while (!chunks_.empty()) {
      bytes.append(chunks_.front().bytes());
      chunks_.pop_front();
    }
    return bytes;
  }

 private:
  static constexpr std::size_t kFirstChunk = 64 * 1024;
  static constexpr std::size_t kLargestChunk = 8 * 1024 * 1024;
  static constexpr std::size_t kLargestRead = 1024 * 1024;

  void fail() noexcept {
    chunks_.clear();
    fd_.reset();
  }

  Fd fd_;
  std::deque<Chunk> chunks_;
};

using Clock = std::chrono::steady_clock;

enum class Ending { done, stopped, timed_out };

// What ends a wait early besides the deadline: a stop request (the run is
// to end) or a hurry (its grace period is cut short).
enum class Until { stop, hurry };

// How often a wait looks at its RunStop without a wake-up: a wake-up byte
// that could not be written must not leave a run that nobody ends.
constexpr std::chrono::milliseconds kStopCheck{100};

// Milliseconds for poll until `deadline`, rounded up; -1 without one.
int poll_timeout(std::optional<Clock::time_point> deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
  return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, INT_MAX));
}

// Everything a run waits on, with one poll: both output streams (drained
// together, so neither fills up while the other is read), the wake-up of a
// stop request and, where the system gives one, the child's exit.
class RunWatch {
 public:
  RunWatch(StreamReader& out, StreamReader& err, const RunStop* stop, int wake_fd, Fd exit_fd)
      : readers_{&out, &err}, stop_(stop), wake_fd_(wake_fd), exit_fd_(std::move(exit_fd)) {}

  // Waits until both streams have ended and the child has exited (when
  // that can be watched), or the run's stop says `until`, or the deadline
  // passes.
  Ending wait(std::optional<Clock::time_point> deadline, Until until) {
    for (;;) {
      if (wanted(until)) return Ending::stopped;
      pollfd polled[4];
      nfds_t count = 0;
      for (StreamReader* reader : readers_) {
        if (reader->fd() >= 0) polled[count++] = pollfd{reader->fd(), POLLIN, 0};
      }
      const bool watching_exit = exit_fd_.get() >= 0 && !exited_;
      if (count == 0 && !watching_exit) return Ending::done;
      const nfds_t exit_slot = count;
      if (watching_exit) polled[count++] = pollfd{exit_fd_.get(), POLLIN, 0};
      const nfds_t wake_slot = count;
      if (stop_ != nullptr && wake_fd_ >= 0) polled[count++] = pollfd{wake_fd_, POLLIN, 0};

      int timeout = poll_timeout(deadline);
      if (stop_ != nullptr && (timeout < 0 || timeout > kStopCheck.count())) {
        timeout = static_cast<int>(kStopCheck.count());
      }
      const int ready = ::poll(polled, count, timeout);
      if (ready < 0) {
        if (errno == EINTR) continue;
        return Ending::done;  // not expected with valid descriptors
      }
      if (ready == 0) {
        if (deadline && Clock::now() >= *deadline) return Ending::timed_out;
        continue;
      }
      // The reason is the RunStop's; the bytes only wake.
      if (wake_slot < count && polled[wake_slot].revents != 0) drain_wake_ups();
      if (watching_exit && polled[exit_slot].revents != 0) exited_ = true;
      for (StreamReader* reader : readers_) {
        for (nfds_t i = 0; i < exit_slot; ++i) {
          if (polled[i].fd == reader->fd() && polled[i].revents != 0) reader->read_some();
        }
      }
    }
  }

  // Whether done also means that the child exited.
  bool sees_exit() const { return exit_fd_.get() >= 0; }

  void give_up_streams() {
    for (StreamReader* reader : readers_) reader->give_up();
  }

 private:
  bool wanted(Until until) const {
    if (stop_ == nullptr) return false;
    return until == Until::stop ? stop_->requested() : stop_->hurried();
  }

  void drain_wake_ups() const {
    char bytes[16];
    while (::read(wake_fd_, bytes, sizeof bytes) > 0) {
    }
  }

  StreamReader* readers_[2];
  const RunStop* stop_;
  int wake_fd_;  // non-blocking
  Fd exit_fd_;
  bool exited_ = false;
};

// A descriptor that becomes readable when the child exits; none where the
// kernel has no pidfd_open (the run then learns of the exit from waitpid).
Fd exit_descriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  return Fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
#else
  (void)pid;
  return Fd();
#endif
}

// Ends the child's process group: SIGTERM, then kStopGrace for the child
// to exit and its streams to close (cut short by a hurry), then SIGKILL to
// the whole group in any case: a member that ignores SIGTERM outlives a
// leader that obeyed it. The child is not reaped yet, so its pid still
// names the group and no other. A process that left the group keeps the
// streams open; after a short last wait they are given up.
void end_process_group(pid_t pid, RunWatch& watch) {
  constexpr std::chrono::milliseconds kLastWait{250};
  ::kill(-pid, SIGTERM);
  const bool ended = watch.wait(Clock::now() + kStopGrace, Until::hurry) == Ending::done &&
                     watch.sees_exit();
  ::kill(-pid, SIGKILL);
  if (ended) return;
  ::kill(pid, SIGKILL);  // in case it moved to a group of its own
  (void)watch.wait(Clock::now() + kLastWait, Until::hurry);
  watch.give_up_streams();
}

// Where a stop request reaches a run: one byte on the run's wake-up pipe,
// written from the requesting thread.
struct WakeWriter {
  int fd;
  void operator()() const noexcept {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  }
};

// The inherited environment with the command's settings applied in order,
// built fresh for the child; the process's own environment is untouched.
class ChildEnvironment {
 public:
  explicit ChildEnvironment(const decltype(Command::env)& settings) {
    const auto key_of = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    const auto is_set = [&](std::string_view key) {
      for (const auto& setting : settings) {
        if (setting.first == key) return true;
      }
      return false;
    };
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
      if (!is_set(key_of(*entry))) pointers_.push_back(*entry);
    }
    // A later setting of the same name wins.
    for (std::size_t i = 0; i < settings.size(); ++i) {
      bool overridden = false;
      for (std::size_t j = i + 1; j < settings.size(); ++j) {
        overridden = overridden || settings[j].first == settings[i].first;
      }
      if (!overridden) owned_.push_back(settings[i].first + '=' + settings[i].second);
    }
    for (std::string& entry : owned_) pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);
  }

  char* const* envp() { return pointers_.data(); }

 private:
  std::vector<std::string> owned_;
  std::vector<char*> pointers_;
};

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
  int prepare(int stdin_fd, int stdout_fd, int stderr_fd) {
    int rc = 0;
    for (const auto& [from, to] : {std::pair{stdin_fd, STDIN_FILENO}, std::pair{stdout_fd, STDOUT_FILENO},
                                  std::pair{stderr_fd, STDERR_FILENO}}) {
      if (rc == 0) rc = ::posix_spawn_file_actions_adddup2(&actions_, from, to);
    }
    // Then nothing else: close-on-exec covers our pipes, but not a
    // descriptor that another thread opens without it at the same moment
    // (a stream library's file, say), nor one the process inherited.
    if (rc == 0) rc = ::posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1);
    // The child starts with no blocked signals and with SIGPIPE at its
    // default, whatever the calling thread has set up for itself.
    sigset_t signals;
    ::sigemptyset(&signals);
    if (rc == 0) rc = ::posix_spawnattr_setsigmask(&attributes_, &signals);
    ::sigaddset(&signals, SIGPIPE);
    if (rc == 0) rc = ::posix_spawnattr_setsigdefault(&attributes_, &signals);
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

// Waits for the child to end. Gives its status, or the error of waitpid.
Result<int> wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return Error::last_os_error();
  }
  return status;
}

}  // namespace

Result<RunOutput> run(const Command& command, const RunLimits& limits) {
  if (auto refused = refusal_before_start(command, limits)) return *refused;

  std::vector<char*> argv;
  argv.reserve(command.args.size() + 2);
  argv.push_back(const_cast<char*>(command.program.c_str()));
  for (const std::string& arg : command.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  ChildEnvironment environment(command.env);

  Pipe input, output, errors, wake;
  for (Pipe* pipe : {&input, &output, &errors}) {
    if (auto failed = make_pipe(*pipe)) return *failed;
  }
  // Declared after the wake-up pipe, so that it is gone before the pipe is
  // closed: once destroyed, a stop request no longer writes to it.
  std::optional<std::stop_callback<WakeWriter>> wake_on_stop, wake_on_hurry;
  if (limits.stop) {
    if (auto failed = make_pipe(wake)) return *failed;
    ::fcntl(wake.write.get(), F_SETFL, O_NONBLOCK);
    ::fcntl(wake.read.get(), F_SETFL, O_NONBLOCK);
    wake_on_stop.emplace(limits.stop->token(), WakeWriter{wake.write.get()});
    wake_on_hurry.emplace(limits.stop->hurry_token(), WakeWriter{wake.write.get()});
  }

  SpawnSetup setup;
  if (const int rc = setup.prepare(input.read.get(), output.write.get(), errors.write.get())) {
    return Error::from_errno(rc);
  }
  pid_t pid = -1;
  const auto started = Clock::now();
  const int spawn_rc = ::posix_spawnp(&pid, command.program.c_str(), setup.actions(),
                                      setup.attributes(), argv.data(), environment.envp());
  // The child has its own copies now; ours would keep its streams open.
  input.read.reset();
  output.write.reset();
  errors.write.reset();
  if (spawn_rc != 0) return Error::from_errno(spawn_rc);

  StreamReader stdout_reader(std::move(output.read));
  StreamReader stderr_reader(std::move(errors.read));
  // A run that may be ended also watches the child's exit: a child that
  // closed its streams but never exits must not hold the run.
  const bool endable = limits.stop || limits.time_limit;
  RunWatch watch(stdout_reader, stderr_reader, limits.stop ? &*limits.stop : nullptr,
                 wake.read.get(), endable ? exit_descriptor(pid) : Fd());
  std::optional<Clock::time_point> deadline;
  if (limits.time_limit) deadline = started + *limits.time_limit;

  // Nothing is written to the child's input: it reads end of input now.
  input.write.reset();
  const Ending ending = watch.wait(deadline, Until::stop);
  if (ending != Ending::done) end_process_group(pid, watch);
  // The streams ended: the child and whatever inherited them closed them
  // (or the run was ended and they were given up).
  Result<int> status = wait_for(pid);
  if (!status) return status.error();

  if (ending == Ending::stopped) {
    return stopped_run_error(command, limits.stop->reason().value_or(""));
  }
  if (ending == Ending::timed_out) {
    return timed_out_run_error(command, *limits.time_limit, stdout_reader.take(),
                               stderr_reader.take());
  }
  RunOutput result;
  result.exit_code = WIFEXITED(status.value()) ? WEXITSTATUS(status.value()) : -1;
  result.stdout_bytes = stdout_reader.take();
  result.stderr_bytes = stderr_reader.take();
  return result;
}

}  // namespace platform
