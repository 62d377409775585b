// A stand-in for the tool under test. By default it behaves like a correct
// tool with nothing set up; environment settings named after the command
// word change what it does, so that a test can make one case go wrong:
//
//   FAKE_VESK_<WORD>_EXIT    exit code (on Windows a negative one is a
//                            status with the top bit set)
//   FAKE_VESK_<WORD>_STDOUT  standard output (default: nothing)
//   FAKE_VESK_<WORD>_STDERR  standard error (default: the command's marker)
//   FAKE_VESK_<WORD>_ACTION  comma-separated extras:
//       no_marker   setup leaves no ready entry
//       marker_dir  setup makes the ready entry a directory
//       flood       FAKE_VESK_FLOOD_MB (default 2) MiB to each output stream
//                   first, interleaved
//       background  standard error is written a second after the tool has
//                   exited, by a process that holds both streams open
//       signal      ends by SIGTERM instead of exiting
//       symlink     leaves links in HOME to FAKE_VESK_SYMLINK_TARGET
//       hang        sleeps FAKE_VESK_HANG_MS (default 100000) first
//       fail_once   exits with 99 when the file FAKE_VESK_ONCE_FILE does not
//                   exist yet, creating it: the case fails on its first
//                   run only (a flaky case)
//
// In the two output texts \xHH stands for the byte HH: a Windows
// environment holds Unicode text only, and the tests need bytes that are
// not UTF-8.
//
// <WORD> is the first argument in upper case with '-' as '_' (SETUP, LIST,
// SESSION_RESUME, ...). With FAKE_VESK_REPORT_DIR set, every run records
// what it saw in <dir>/<arguments joined by '_'>/: argv0, HOME,
// USERPROFILE, QEV_HOME, VESK, LIVE, settings.json and stdin.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fake_tool_support.h"
#include "fake_vesk_system.h"

namespace fs = std::filesystem;

using namespace fake_tool;

namespace {

// The text with every \xHH replaced by the byte HH.
std::string with_byte_escapes(const std::string& text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "\\x") == 0 && i + 4 <= text.size()) {
      bytes += static_cast<char>(std::stoi(text.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      bytes += text[i];
    }
  }
  return bytes;
}

std::string read_stdin() {
  return {std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
}

void report(const std::vector<std::string>& args, const std::string& input) {
  const auto dir = env_path("FAKE_VESK_REPORT_DIR");
  if (!dir) return;
  std::string name;
  for (std::size_t i = 1; i < args.size(); ++i) name += (i > 1 ? "_" : "") + args[i];
  const fs::path out = *dir / name;
  fs::create_directories(out);
  write_file(out / "argv0", args[0]);
  for (const char* key : {"HOME", "USERPROFILE", "QEV_HOME", "VESK", "LIVE"}) {
    if (const auto value = env(key)) write_file(out / key, *value);
  }
  if (const auto home = env_path("HOME")) {
    write_file(out / "settings.json", read_file(*home / ".claude/settings.json"));
  }
  write_file(out / "stdin", input);
}

// The same pattern that the e2e tests expect: byte i is base + i % 26.
std::string flood_chunk(char base, std::size_t offset, std::size_t size) {
  std::string chunk(size, '\0');
  for (std::size_t i = 0; i < size; ++i) chunk[i] = static_cast<char>(base + (offset + i) % 26);
  return chunk;
}

void flood() {
  const std::size_t kTotal = static_cast<std::size_t>(env_number("FAKE_VESK_FLOOD_MB", 2)) << 20;
  constexpr std::size_t kChunk = 64 * 1024;
  for (std::size_t offset = 0; offset < kTotal; offset += kChunk) {
    write(stdout, flood_chunk('a', offset, kChunk));
    write(stderr, flood_chunk('A', offset, kChunk));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args = platform::process_arguments(argc, argv);
  use_binary_streams();
  if (argc == 2 && args[1] == kLateStderrArgument) return run_late_stderr_writer();
  const std::string prefix = "FAKE_VESK_" + word_key(argc > 1 ? args[1] : "") + "_";
  const std::string actions = env(prefix + "ACTION").value_or("");
  const auto has = [&](const char* action) { return actions.find(action) != std::string::npos; };

  const std::string input = read_stdin();
  const Marker marker = has("no_marker")    ? Marker::none
                        : has("marker_dir") ? Marker::directory
                                            : Marker::file;
  Reply behaviour = correct_reply(args, marker);
  if (const auto code = env(prefix + "EXIT")) behaviour.exit_code = std::atoi(code->c_str());
  if (const auto text = env(prefix + "STDERR")) behaviour.stderr_text = with_byte_escapes(*text);
  report(args, input);

  if (has("fail_once")) {
    const fs::path once = env("FAKE_VESK_ONCE_FILE").value_or("fake_vesk_failed_once");
    if (!fs::exists(once)) {
      write_file(once, "failed once\n");
      behaviour.exit_code = 99;
    }
  }
  if (has("hang")) {
    std::this_thread::sleep_for(std::chrono::milliseconds(env_number("FAKE_VESK_HANG_MS", 100000)));
  }
  if (has("symlink")) {
    const fs::path home = env_path("HOME").value_or(".");
    const fs::path target = env_path("FAKE_VESK_SYMLINK_TARGET").value_or("/");
    fs::create_directory_symlink(target, home / "outside_dir");
    fs::create_symlink(target / "keep.txt", home / ".claude" / "outside_file");
  }
  if (has("flood")) flood();
  write(stdout, with_byte_escapes(env(prefix + "STDOUT").value_or("")));
  if (has("background")) {
    if (!write_stderr_later(behaviour.stderr_text)) return 99;
  } else {
    write(stderr, behaviour.stderr_text);
  }
  if (has("signal")) {
    std::signal(SIGTERM, SIG_DFL);
    std::raise(SIGTERM);
  }
  return behaviour.exit_code;
}
