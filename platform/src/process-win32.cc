#include "golden_runner/platform/process.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cwctype>
#include <mutex>
#include <new>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "golden_runner/platform/windows_arguments.h"
#include "handle-win32.h"
#include "long_path-win32.h"
#include "process_common.h"
#include "run_errors.h"
#include "wide_text-win32.h"

namespace platform {
namespace {

using wide_text::widen;

struct Pipe {
  Handle read;
  Handle write;
};

// The child's end is made inheritable, ours is not. Inheritable alone is
// not enough to reach a child: every child names the handles it inherits
// (see ChildHandles), so a child that another thread starts at the same
// moment never gets this run's ends.
std::optional<Error> make_pipe(Pipe& pipe, bool child_reads) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (!CreatePipe(&read, &write, &inheritable, 0)) return Error::last_os_error();
  pipe.read.reset(read);
  pipe.write.reset(write);
  const HANDLE ours = child_reads ? write : read;
  if (!SetHandleInformation(ours, HANDLE_FLAG_INHERIT, 0)) return Error::last_os_error();
  return std::nullopt;
}

// Environment names are compared without regard to case on Windows.
bool same_name(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::towupper(a[i]) != std::towupper(b[i])) return false;
  }
  return true;
}

}  // namespace

bool same_env_name(std::string_view a, std::string_view b) { return same_name(widen(a), widen(b)); }

namespace {

// Entries of the environment block, "NAME=value" each. Names that start
// with '=' (the per-drive working directories) keep that first '='.
std::wstring_view name_of(std::wstring_view entry) {
  return entry.substr(0, entry.find(L'=', entry.empty() ? 0 : 1));
}

std::vector<std::wstring> inherited_environment() {
  std::vector<std::wstring> entries;
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return entries;
  for (const wchar_t* entry = block; *entry != L'\0'; entry += entries.back().size() + 1) {
    entries.emplace_back(entry);
  }
  FreeEnvironmentStringsW(block);
  return entries;
}

// The child's environment as a UTF-16 block.
std::wstring environment_block(const Command& command) {
  const std::vector<std::wstring> entries = child_environment(
      command, inherited_environment(), widen,
      [](const std::wstring& a, const std::wstring& b) { return same_name(a, b); });
  std::wstring block;
  for (const std::wstring& entry : entries) {
    block += entry;
    block += L'\0';
  }
  if (entries.empty()) block += L'\0';
  block += L'\0';
  return block;
}

// The value of PATH where a bare program name is looked up: the one the
// command sets, else this process's own (also for a cleared environment).
std::wstring search_path(const decltype(Command::env)& settings) {
  for (auto setting = settings.rbegin(); setting != settings.rend(); ++setting) {
    if (same_name(widen(setting->first), L"PATH")) return widen(setting->second);
  }
  for (const std::wstring& entry : inherited_environment()) {
    if (same_name(name_of(entry), L"PATH")) return entry.substr(5);
  }
  return {};
}

bool is_file(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(long_path::for_system(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool has_extension(std::wstring_view program) {
  const std::size_t dot = program.find_last_of(L'.');
  return dot != program.npos && program.find_first_of(L"\\/", dot) == program.npos;
}

// The executable that the program names. A bare name is looked up in the
// directories of PATH only, never in the working directory, with ".exe"
// added when it has no extension; a path with a directory is taken as it
// is (with ".exe" added if only that exists).
std::optional<std::wstring> resolve_program(const Command& command) {
  const std::wstring program = widen(program_for_start(command));
  const bool bare = is_bare_program_name(command.program);
  const bool add_exe = !has_extension(program);
  if (!bare) {
    if (add_exe && !is_file(program) && is_file(program + L".exe")) return program + L".exe";
    return program;
  }
  const std::wstring path = search_path(command.env);
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(L';', start);
    if (end == path.npos) end = path.size();
    std::wstring directory = path.substr(start, end - start);
    start = end + 1;
    if (directory.size() >= 2 && directory.front() == L'"' && directory.back() == L'"') {
      directory = directory.substr(1, directory.size() - 2);
    }
    if (directory.empty()) continue;
    const std::wstring candidate = directory + L"\\" + program;
    if (add_exe && is_file(candidate + L".exe")) return candidate + L".exe";
    if (is_file(candidate)) return candidate;
  }
  return std::nullopt;
}

std::wstring command_line(const std::wstring& program, const Command& command) {
  // The program's own name follows simpler rules (no escapes) and cannot
  // hold a quote: it is always quoted.
  std::wstring line = L"\"" + program + L"\"";
  for (const std::string& arg : command.args) append_windows_argument(line, widen(arg));
  return line;
}

// The list of handles a child inherits: its three standard streams only.
class ChildHandles {
 public:
  explicit ChildHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {}
  ChildHandles(const ChildHandles&) = delete;
  ChildHandles& operator=(const ChildHandles&) = delete;
  ~ChildHandles() {
    if (initialized_) DeleteProcThreadAttributeList(list());
  }

  std::optional<Error> prepare() {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    if (!InitializeProcThreadAttributeList(list(), 1, 0, &size)) return Error::last_os_error();
    initialized_ = true;
    if (!UpdateProcThreadAttribute(list(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                   handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      return Error::last_os_error();
    }
    return std::nullopt;
  }

  LPPROC_THREAD_ATTRIBUTE_LIST list() {
    return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
  }

 private:
  std::vector<HANDLE> handles_;
  std::vector<unsigned char> storage_;
  bool initialized_ = false;
};

// A job that ends every process in it when its last handle closes: whatever
// the child leaves running ends with the run.
Handle make_job() {
  Handle job(CreateJobObjectW(nullptr, nullptr));
  if (!job) return job;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits,
                               sizeof limits)) {
    job.reset();
  }
  return job;
}

// Where a stream's bytes go while the pipe is read: memory, then past the
// command's limit a scratch file. A stream that cannot be kept whole (a
// read error, memory that cannot be had, a scratch file that cannot take
// it) leaves its error, naming it; the rest is then read and dropped, so
// that the child never blocks on a pipe that nobody drains.
class StreamKeeper {
 public:
  StreamKeeper(std::string_view name, std::optional<std::uint64_t> held_limit)
      : name_(name), held_limit_(held_limit) {}

  void keep(std::string_view piece) {
    if (failure_) return;
    try {
      if (scratch_) return add_to_scratch_file(piece);
      bytes_.append(piece);
      if (held_limit_ && bytes_.size() > *held_limit_) move_to_scratch_file();
    } catch (const std::bad_alloc&) {
      fail(Error::of_kind(ErrorKind::OutOfMemory));
    }
  }
  void fail(const Error& cause) {
    if (!failure_) failure_ = stream_not_kept(name_, cause);
    std::string().swap(bytes_);
    scratch_.reset();
  }
  // At the end of the stream: the stream into `output`'s fields, or its error.
  std::optional<Error> finish(std::string& bytes, std::shared_ptr<const ScratchBytes>& file) {
    if (scratch_ && !failure_) {
      if (auto finished = scratch_->finish(); !finished) fail(finished.error());
    }
    if (failure_) return failure_;
    bytes = std::move(bytes_);
    file = std::move(scratch_);
    return std::nullopt;
  }

 private:
  void add_to_scratch_file(std::string_view piece) {
    if (auto added = scratch_->append(piece); !added) fail(added.error());
  }
  void move_to_scratch_file() {
    auto opened = ScratchBytes::open();
    if (!opened) return fail(opened.error());
    scratch_ = std::move(opened).value();
    add_to_scratch_file(bytes_);
    std::string().swap(bytes_);
  }

  std::string_view name_;
  std::optional<std::uint64_t> held_limit_;
  std::string bytes_;
  std::unique_ptr<ScratchBytes> scratch_;
  std::optional<Error> failure_;
};

// Reads the pipe to its end into `keeper`.
void drain(HANDLE pipe, StreamKeeper& keeper) {
  char buffer[64 * 1024];
  for (;;) {
    DWORD count = 0;
    if (!ReadFile(pipe, buffer, sizeof buffer, &count, nullptr)) {
      const DWORD code = GetLastError();
      if (code != ERROR_BROKEN_PIPE) keeper.fail(Error::from_os_code(static_cast<int>(code)));
      return;
    }
    keeper.keep(std::string_view(buffer, count));  // empty: a zero-length write by the child
  }
}

// Writes the command's input bytes to the child's standard input on a
// thread of its own, then closes it. A child that stops reading (a broken
// pipe) ends the writing. Once the run is over, a write still blocked (a
// process the child left holds the input without reading) is cancelled.
class InputFeeder {
 public:
  InputFeeder() = default;
  InputFeeder(const InputFeeder&) = delete;
  InputFeeder& operator=(const InputFeeder&) = delete;
  ~InputFeeder() {
    if (!thread_) return;
    stop_ = true;
    while (WaitForSingleObject(thread_.get(), 1) == WAIT_TIMEOUT) {
      CancelSynchronousIo(thread_.get());
    }
  }

  // Starts the writing; the system's error when no thread can be started.
  std::optional<Error> start(Handle input, std::string_view bytes) {
    input_ = std::move(input);
    bytes_ = bytes;
    thread_.reset(CreateThread(nullptr, 0, &InputFeeder::feed, this, 0, nullptr));
    if (!thread_) return Error::last_os_error();
    return std::nullopt;
  }

 private:
  static DWORD WINAPI feed(void* self_pointer) {
    auto& self = *static_cast<InputFeeder*>(self_pointer);
    while (!self.bytes_.empty() && !self.stop_) {
      DWORD written = 0;
      const DWORD size = static_cast<DWORD>(std::min<std::size_t>(self.bytes_.size(), 1 << 20));
      if (!WriteFile(self.input_.get(), self.bytes_.data(), size, &written, nullptr)) break;
      self.bytes_.remove_prefix(written);
    }
    self.input_.reset();
    return 0;
  }

  Handle input_;
  std::string_view bytes_;
  std::atomic<bool> stop_{false};
  Handle thread_;
};

// A started child. Closing `job` ends every process of the run that is
// still alive; ending a run from another thread would close (or
// TerminateJobObject) this job.
struct Child {
  Handle process;
  Handle job;
};

Result<Child> start(const Command& command, Pipe& input, Pipe& output, Pipe& errors) {
  const std::optional<std::wstring> program = resolve_program(command);
  if (!program) return Error::from_os_code(ERROR_FILE_NOT_FOUND);
  const long_path::ProgramToStart starting = long_path::for_starting(*program);
  std::wstring line = command_line(starting.in_command_line, command);
  std::wstring environment = environment_block(command);
  const std::wstring directory =
      long_path::directory_for_starting(widen(command.working_directory));

  ChildHandles inherited({input.read.get(), output.write.get(), errors.write.get()});
  if (auto failed = inherited.prepare()) return *failed;
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input.read.get();
  startup.StartupInfo.hStdOutput = output.write.get();
  startup.StartupInfo.hStdError = errors.write.get();
  startup.lpAttributeList = inherited.list();

  Child child;
  child.job = make_job();
  // Suspended until it is in the job, so that nothing it starts escapes.
  const DWORD flags = CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(starting.application.c_str(), line.data(), nullptr, nullptr, TRUE, flags,
                      environment.data(), directory.empty() ? nullptr : directory.c_str(),
                      &startup.StartupInfo, &started)) {
    return Error::last_os_error();
  }
  child.process.reset(started.hProcess);
  const Handle thread(started.hThread);
  if (child.job && !AssignProcessToJobObject(child.job.get(), child.process.get())) {
    child.job.reset();  // a system that refuses nested jobs: run without
  }
  ResumeThread(thread.get());
  return child;
}

// Ends a run from another thread: the whole job at once (Windows has no
// gentle request that every console program heeds), or the process alone
// where the system refused the job.
class RunEnder {
 public:
  explicit RunEnder(const Child& child) : child_(child) {}

  enum class Why { none, stopped, timed_out };

  void end(Why why) {
    Why expected = Why::none;
    if (!why_.compare_exchange_strong(expected, why)) return;
    if (child_.job) {
      TerminateJobObject(child_.job.get(), 1);
    } else {
      TerminateProcess(child_.process.get(), 1);
    }
  }
  Why why() const { return why_.load(); }

 private:
  const Child& child_;
  std::atomic<Why> why_{Why::none};
};

struct StopEnder {
  RunEnder* ender;
  void operator()() const noexcept { ender->end(RunEnder::Why::stopped); }
};

// Ends the run at its deadline unless it finished first.
class DeadlineWatch {
 public:
  DeadlineWatch(RunEnder& ender, std::chrono::steady_clock::time_point deadline)
      : thread_([this, &ender, deadline] {
          std::unique_lock lock(mutex_);
          if (!done_changed_.wait_until(lock, deadline, [this] { return done_; })) {
            ender.end(RunEnder::Why::timed_out);
          }
        }) {}
  DeadlineWatch(const DeadlineWatch&) = delete;
  DeadlineWatch& operator=(const DeadlineWatch&) = delete;
  ~DeadlineWatch() { finish(); }

  void finish() {
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_changed_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_changed_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace

bool is_bare_program_name(std::string_view program) {
  return program.find_first_of("\\/:") == program.npos;
}

std::optional<std::string> program_location(const Command& command) {
  const std::optional<std::wstring> program = resolve_program(command);
  if (!program || !is_file(*program)) return std::nullopt;
  return wide_text::narrow(*program);
}

Result<RunOutput> run(const Command& command, const RunLimits& limits) {
  if (auto refused = refusal_before_start(command, limits)) return *refused;
  const auto started_at = std::chrono::steady_clock::now();

  Pipe input, output, errors;
  if (auto failed = make_pipe(input, true)) return *failed;
  if (auto failed = make_pipe(output, false)) return *failed;
  if (auto failed = make_pipe(errors, false)) return *failed;

  Result<Child> started = start(command, input, output, errors);
  // The child has its own copies now; ours would keep its streams open.
  input.read.reset();
  output.write.reset();
  errors.write.reset();
  if (!started) return started.error();
  Child child = std::move(started).value();
  RunEnder ender(child);
  std::optional<std::stop_callback<StopEnder>> end_on_stop;
  if (limits.stop) end_on_stop.emplace(limits.stop->token(), StopEnder{&ender});
  std::optional<DeadlineWatch> deadline;
  if (limits.time_limit) deadline.emplace(ender, started_at + *limits.time_limit);

  // The input is written on a thread of its own while the output streams
  // are drained; without any the child reads end of input at once.
  InputFeeder feeder;
  if (command.input.empty()) {
    input.write.reset();
  } else if (auto failed = feeder.start(std::move(input.write), command.input)) {
    return *failed;  // closing the job on the way out ends the child
  }
  RunOutput result;
  // Both streams are drained at once, standard error on a thread of its
  // own, so that neither pipe can fill up while the other is read.
  std::thread stderr_reader;
  StreamKeeper stdout_keeper("standard output", command.held_output_limit);
  StreamKeeper stderr_keeper("standard error", command.held_output_limit);
  try {
    stderr_reader = std::thread([&] { drain(errors.read.get(), stderr_keeper); });
  } catch (const std::system_error& error) {
    // Closing the job on the way out ends the child.
    return Error::with_message(ErrorKind::WouldBlock, error.what());
  }
  drain(output.read.get(), stdout_keeper);
  stderr_reader.join();
  const std::optional<Error> stdout_failure =
      stdout_keeper.finish(result.stdout_bytes, result.stdout_file);
  const std::optional<Error> stderr_failure =
      stderr_keeper.finish(result.stderr_bytes, result.stderr_file);

  // The stop and the deadline still reach a child that closed its streams
  // but goes on.
  const DWORD waited = WaitForSingleObject(child.process.get(), INFINITE);
  if (deadline) deadline->finish();
  end_on_stop.reset();
  if (ender.why() == RunEnder::Why::stopped) {
    return stopped_run_error(command, limits.stop->reason().value_or(""));
  }
  if (ender.why() == RunEnder::Why::timed_out) {
    return timed_out_run_error(command, *limits.time_limit, result.stdout_stream(),
                               result.stderr_stream());
  }
  if (waited == WAIT_FAILED) return Error::last_os_error();
  // A stream that could not be kept whole fails the run: compared, a part
  // of it would pass for all of it.
  if (stdout_failure) return *stdout_failure;
  if (stderr_failure) return *stderr_failure;
  DWORD status = 0;
  if (!GetExitCodeProcess(child.process.get(), &status)) return Error::last_os_error();
  // The 32 bits of the status, read as signed: 0xC0000005 is -1073741819.
  result.exit_code = static_cast<std::int32_t>(status);
  return result;
}

}  // namespace platform
