#include "golden_runner/platform/process.h"

#include <fcntl.h>
#include <sys/wait.h>

#include <optional>
#include <stop_token>

#include "golden_runner/platform/broken_pipe.h"
#include "process_common.h"
#include "process_pipes-posix.h"
#include "process_spawn-posix.h"
#include "process_watch-posix.h"
#include "run_errors.h"

// A run on a POSIX system: the pipes and their readers
// (process_pipes-posix.cc), the start (process_spawn-posix.cc) and the
// watch that waits for the end or ends the run (process_watch-posix.cc).

namespace platform {

using namespace child_process;

Result<RunOutput> run(const Command& command, const RunLimits& limits) {
  if (auto refused = refusal_before_start(command, limits)) return *refused;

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

  const auto started = Clock::now();
  const Result<pid_t> child =
      start(command, input.read.get(), output.write.get(), errors.write.get());
  // The child has its own copies now; ours would keep its streams open.
  input.read.reset();
  output.write.reset();
  errors.write.reset();
  if (!child) return child.error();
  const pid_t pid = child.value();

  StreamReader stdout_reader(std::move(output.read), "standard output", command.held_output_limit);
  StreamReader stderr_reader(std::move(errors.read), "standard error", command.held_output_limit);
  // A run that may be ended also watches the child's exit: a child that
  // closed its streams but never exits must not hold the run.
  const bool endable = limits.stop || limits.time_limit;
  InputWriter input_writer(std::move(input.write), command.input);
  RunWatch watch(stdout_reader, stderr_reader, input_writer, limits.stop ? &*limits.stop : nullptr,
                 wake.read.get(), endable ? exit_descriptor(pid) : Fd());
  std::optional<Clock::time_point> deadline;
  if (limits.time_limit) deadline = started + *limits.time_limit;

  // A child that stops reading its input makes the writes raise SIGPIPE:
  // kept pending while the run lasts, then taken back.
  std::optional<BrokenPipeBlock> broken_pipe_block;
  if (!command.input.empty()) broken_pipe_block.emplace();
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
    // What the run had written so far, for the message; a stream that
    // failed shows as empty there.
    const auto so_far = [](StreamReader& reader) {
      auto kept = reader.take();
      return kept ? std::move(kept).value() : KeptStream{};
    };
    const KeptStream out = so_far(stdout_reader);
    const KeptStream err = so_far(stderr_reader);
    return timed_out_run_error(command, *limits.time_limit, StreamBytes(out.bytes, out.file),
                               StreamBytes(err.bytes, err.file));
  }
  RunOutput result;
  result.exit_code = WIFEXITED(status.value()) ? WEXITSTATUS(status.value()) : -1;
  // A stream that could not be kept whole fails the run: compared, a part
  // of it would pass for all of it.
  auto stdout_kept = stdout_reader.take();
  if (!stdout_kept) return stdout_kept.error();
  auto stderr_kept = stderr_reader.take();
  if (!stderr_kept) return stderr_kept.error();
  result.stdout_bytes = std::move(stdout_kept.value().bytes);
  result.stdout_file = std::move(stdout_kept.value().file);
  result.stderr_bytes = std::move(stderr_kept.value().bytes);
  result.stderr_file = std::move(stderr_kept.value().file);
  return result;
}

}  // namespace platform
