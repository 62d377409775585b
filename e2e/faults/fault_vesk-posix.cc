// A stand-in for the tool under test that misbehaves on request. Left alone
// it acts as a correct tool with nothing set up (what the project's golden
// files expect). Faults are chosen per command word:
//
//   FAULT_VESK_<WORD>  comma-separated faults for runs whose first argument
//                      is <word> (upper case, '-' as '_': LIST, STOP, FOOBAR)
//   FAULT_VESK_ALL     faults for every run
//
// Faults, applied in this order:
//   pidfile       writes its pid to a file of that name in FAULT_VESK_PID_DIR
//   linger        leaves a process behind that holds both output streams
//                 for FAULT_VESK_HANG_MS (default 65000), its pid written as
//                 with pidfile
//   stubborn      leaves a process behind in its process group that ignores
//                 SIGTERM and holds none of its streams, for
//                 FAULT_VESK_HANG_MS (default 65000), its pid written as
//                 with pidfile
//   close_stdin   closes standard input first and never reads it
//   delete_home   removes its own HOME, with everything in it, first
//   hang          sleeps FAULT_VESK_HANG_MS (default 65000) first
//   check_fds     after FAULT_VESK_FD_DELAY_MS (default 300), lists
//                 /proc/self/fd; any descriptor beyond 0, 1 and 2 is named
//                 on standard error and the exit code becomes 99
//   observe       appends "<descriptors> <peak kB> <zombies> <word>" of its
//                 parent process to FAULT_VESK_OBSERVE_FILE, 50 ms after its
//                 start (the parent closes its copies of the child's pipe
//                 ends just after the start, and its count settles then)
//   flood         writes FAULT_VESK_FLOOD_MB (default 100) MiB to each
//                 output stream, interleaved
//   wrong_exit    exits with 3 instead of the correct code
//   background    the standard-error text is written a second after the
//                 tool has exited, by a process that holds both streams open
//   crash         ends by SIGSEGV instead of exiting
//
// With FAULT_VESK_EXEC set, only observe applies, and then that program
// replaces this one with the same arguments: an observer in front of the
// real tool.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <unistd.h>

#include "fake_tool_support.h"

namespace fs = std::filesystem;

using namespace fake_tool;

namespace {

// The value of a "Name:\tvalue" line of /proc/<pid>/status.
std::string status_field(const std::string& status, const std::string& name) {
  std::istringstream in(status);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(name + ":", 0) == 0) {
      const auto start = line.find_first_not_of(" \t", name.size() + 1);
      return start == std::string::npos ? "" : line.substr(start);
    }
  }
  return "";
}

std::string parent_pid() { return status_field(read_file("/proc/self/status"), "PPid"); }

// Descriptors other than the standard three, with what they point at. The
// directory iterator's own descriptor (on /proc/<pid>/fd) is left out.
std::vector<std::string> extra_descriptors() {
  std::vector<std::string> extra;
  std::error_code ignored;
  const std::string own_listing =
      "/proc/" + status_field(read_file("/proc/self/status"), "Pid") + "/fd";
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    const std::string fd = entry.path().filename().string();
    if (fd == "0" || fd == "1" || fd == "2") continue;
    const fs::path target = fs::read_symlink(entry.path(), ignored);
    if (target == own_listing) continue;
    extra.push_back(fd + " -> " + target.string());
  }
  return extra;
}

// Zombie children of `pid`: entries of /proc whose state is Z and whose
// parent is `pid`.
int zombie_children(const std::string& pid) {
  int zombies = 0;
  std::error_code ignored;
  // Processes come and go during the walk: no step of it may throw.
  for (auto it = fs::directory_iterator("/proc", ignored); it != fs::directory_iterator();
       it.increment(ignored)) {
    const std::string status = read_file(it->path() / "status");
    if (status_field(status, "PPid") == pid && status_field(status, "State").rfind("Z", 0) == 0) {
      ++zombies;
    }
  }
  return zombies;
}

void observe_parent(const std::string& word) {
  const auto file = env("FAULT_VESK_OBSERVE_FILE");
  if (!file) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::string pid = parent_pid();
  std::size_t descriptors = 0;
  std::error_code ignored;
  for (auto it = fs::directory_iterator("/proc/" + pid + "/fd", ignored);
       it != fs::directory_iterator(); it.increment(ignored)) {
    ++descriptors;
  }
  std::string peak = status_field(read_file("/proc/" + pid + "/status"), "VmHWM");
  peak = peak.substr(0, peak.find(' '));
  std::ofstream out(*file, std::ios::app);
  out << descriptors << ' ' << peak << ' ' << zombie_children(pid) << ' ' << word << '\n';
}

void write_pid_file(pid_t pid) {
  const auto dir = env("FAULT_VESK_PID_DIR");
  if (!dir) return;
  const std::string name = std::to_string(pid);
  // Written under another name and renamed: a reader never sees half.
  const fs::path directory = platform::path_from_text(*dir);
  write_file(directory / (name + ".partial"), name + "\n");
  std::error_code ignored;
  fs::rename(directory / (name + ".partial"), directory / name, ignored);
}

// A process left behind in the tool's process group, started through the
// shell: it runs `prelude`, writes its pid as write_pid_file does, and
// sleeps FAULT_VESK_HANG_MS with the streams `redirects` leave it.
void leave_sleeper(const std::string& prelude, const std::string& redirects) {
  const double seconds = static_cast<double>(env_number("FAULT_VESK_HANG_MS", 65000)) / 1000;
  const std::string script =
      prelude +
      "d=\"$FAULT_VESK_PID_DIR\"; [ -n \"$d\" ] && echo $$ >\"$d/$$.partial\" && "
      "mv \"$d/$$.partial\" \"$d/$$\"; exec sleep " +
      std::to_string(seconds);
  std::fflush(nullptr);
  [[maybe_unused]] const int status =
      std::system(("sh -c " + single_quoted(script) + redirects + " &").c_str());
}

// One that keeps the inherited output streams open.
void linger() { leave_sleeper("", ""); }

// One that ignores SIGTERM (an ignored signal stays ignored across exec),
// with its streams on /dev/null.
void leave_stubborn_process() { leave_sleeper("trap '' TERM; ", " </dev/null >/dev/null 2>&1"); }

void flood() {
  const std::size_t total = static_cast<std::size_t>(env_number("FAULT_VESK_FLOOD_MB", 100)) << 20;
  constexpr std::size_t kChunk = 1 << 20;
  const std::string out_chunk(kChunk, 'o');
  const std::string err_chunk(kChunk, 'e');
  for (std::size_t written = 0; written < total; written += kChunk) {
    write(stdout, out_chunk);
    write(stderr, err_chunk);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  const std::string faults = env("FAULT_VESK_" + word_key(argc > 1 ? args[1] : "")).value_or("") +
                             "," + env("FAULT_VESK_ALL").value_or("");
  const auto has = [&](const char* fault) { return faults.find(fault) != std::string::npos; };

  if (auto real_tool = env("FAULT_VESK_EXEC")) {
    if (has("observe")) observe_parent(argc > 1 ? args[1] : "");
    std::vector<char*> real_args(argv, argv + argc + 1);
    real_args[0] = real_tool->data();
    ::execv(real_tool->c_str(), real_args.data());
    std::perror("fault_vesk: exec");
    return 97;
  }
  if (has("pidfile")) write_pid_file(::getpid());
  if (has("linger")) linger();
  if (has("stubborn")) leave_stubborn_process();
  if (has("close_stdin")) {
    std::fclose(stdin);
  } else if (argc > 1 && args[1] == "deliver") {
    std::string message{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
  }
  if (has("delete_home")) {
    std::error_code ignored;
    fs::remove_all(env("HOME").value_or(""), ignored);
  }
  if (has("hang")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(env_number("FAULT_VESK_HANG_MS", 65000)));
  }

  Reply behaviour = correct_reply(args);
  if (has("check_fds")) {
    std::this_thread::sleep_for(
        std::chrono::milliseconds(env_number("FAULT_VESK_FD_DELAY_MS", 300)));
    for (const auto& fd : extra_descriptors()) {
      behaviour.stderr_text += "inherited descriptor " + fd + "\n";
      behaviour.exit_code = 99;
    }
  }
  if (has("observe")) observe_parent(argc > 1 ? args[1] : "");
  if (has("flood")) flood();
  if (has("wrong_exit")) behaviour.exit_code = 3;

  if (has("background")) {
    if (!write_stderr_from_background(behaviour.stderr_text)) return 98;
  } else {
    write(stderr, behaviour.stderr_text);
  }
  if (has("crash")) {
    std::signal(SIGSEGV, SIG_DFL);
    std::raise(SIGSEGV);
  }
  return behaviour.exit_code;
}
