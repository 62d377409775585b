// A stand-in for the tool under test. By default it behaves like a correct
// tool with nothing set up; environment settings named after the command
// word change what it does, so that a test can make one case go wrong:
//
//   FAKE_VESK_<WORD>_EXIT    exit code
//   FAKE_VESK_<WORD>_STDOUT  standard output (default: nothing)
//   FAKE_VESK_<WORD>_STDERR  standard error (default: the command's marker)
//   FAKE_VESK_<WORD>_ACTION  comma-separated extras:
//       no_marker   setup leaves no ready entry
//       marker_dir  setup makes the ready entry a directory
//       flood       2 MiB to each output stream first, interleaved
//       background  standard error is written a second after the tool has
//                   exited, by a process that holds both streams open
//       signal      ends by SIGTERM instead of exiting
//       symlink     leaves links in HOME to FAKE_VESK_SYMLINK_TARGET
//
// <WORD> is the first argument in upper case with '-' as '_' (SETUP, LIST,
// SESSION_RESUME, ...). With FAKE_VESK_REPORT_DIR set, every run records
// what it saw in <dir>/<arguments joined by '_'>/: argv0, HOME,
// USERPROFILE, QEV_HOME, VESK, LIVE, settings.json and stdin.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::optional<std::string> env(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::string word_key(std::string word) {
  for (char& c : word) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (!(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9')) {
      c = '_';
    }
  }
  return word;
}

void write_file(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string read_stdin() {
  return {std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
}

void report(const std::vector<std::string>& args, const std::string& input) {
  const auto dir = env("FAKE_VESK_REPORT_DIR");
  if (!dir) return;
  std::string name;
  for (std::size_t i = 1; i < args.size(); ++i) name += (i > 1 ? "_" : "") + args[i];
  const fs::path out = fs::path(*dir) / name;
  fs::create_directories(out);
  write_file(out / "argv0", args[0]);
  for (const char* key : {"HOME", "USERPROFILE", "QEV_HOME", "VESK", "LIVE"}) {
    if (const auto value = env(key)) write_file(out / key, *value);
  }
  if (const auto home = env("HOME")) {
    write_file(out / "settings.json", read_file(fs::path(*home) / ".claude/settings.json"));
  }
  write_file(out / "stdin", input);
}

void write(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

// The same pattern that the e2e tests expect: byte i is base + i % 26.
std::string flood_chunk(char base, std::size_t offset, std::size_t size) {
  std::string chunk(size, '\0');
  for (std::size_t i = 0; i < size; ++i) chunk[i] = static_cast<char>(base + (offset + i) % 26);
  return chunk;
}

void flood() {
  constexpr std::size_t kTotal = 2 * 1024 * 1024;
  constexpr std::size_t kChunk = 64 * 1024;
  for (std::size_t offset = 0; offset < kTotal; offset += kChunk) {
    write(stdout, flood_chunk('a', offset, kChunk));
    write(stderr, flood_chunk('A', offset, kChunk));
  }
}

std::string single_quoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

struct Behaviour {
  int exit_code = 0;
  std::string stderr_text;
};

// What a correct tool does with nothing set up.
Behaviour default_behaviour(const std::vector<std::string>& args, const std::string& actions) {
  const std::string word = args.size() > 1 ? args[1] : "";
  const std::string id = args.size() > 2 ? args[2] : "";
  const fs::path veskery = fs::path(env("QEV_HOME").value_or(".qev")) / "veskery";
  if (word == "setup") {
    if (actions.find("no_marker") == std::string::npos) {
      fs::create_directories(veskery / id);
      if (actions.find("marker_dir") != std::string::npos) {
        fs::create_directories(veskery / id / "ready");
      } else {
        write_file(veskery / id / "ready", "");
      }
    }
    return {0, "READY:" + id + "\n"};
  }
  if (word == "deliver") {
    if (fs::exists(veskery / id)) return {0, "SENT:" + id + "\n"};
    return {1, "NO_PERCH:" + id + "\n"};
  }
  if (word == "list") return {0, "No vesks.\n"};
  if (word == "stop") return {0, "STOPPED:" + id + "\n"};
  if (word == "session-resume" || word == "cleanup-session") return {0, ""};
  return {2, "unknown command: " + word + "\nUsage: vesk <command> [args]\n"};
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  const std::string prefix = "FAKE_VESK_" + word_key(argc > 1 ? args[1] : "") + "_";
  const std::string actions = env(prefix + "ACTION").value_or("");
  const auto has = [&](const char* action) { return actions.find(action) != std::string::npos; };

  const std::string input = read_stdin();
  Behaviour behaviour = default_behaviour(args, actions);
  if (const auto code = env(prefix + "EXIT")) behaviour.exit_code = std::atoi(code->c_str());
  if (const auto text = env(prefix + "STDERR")) behaviour.stderr_text = *text;
  report(args, input);

  if (has("symlink")) {
    const fs::path home = env("HOME").value_or(".");
    const fs::path target = env("FAKE_VESK_SYMLINK_TARGET").value_or("/");
    fs::create_directory_symlink(target, home / "outside_dir");
    fs::create_symlink(target / "keep.txt", home / ".claude" / "outside_file");
  }
  if (has("flood")) flood();
  write(stdout, env(prefix + "STDOUT").value_or(""));
  if (has("background")) {
    const std::string command =
        "(sleep 1; printf '%s' " + single_quoted(behaviour.stderr_text) + " >&2) &";
    if (std::system(command.c_str()) != 0) return 99;
  } else {
    write(stderr, behaviour.stderr_text);
  }
  if (has("signal")) {
    std::signal(SIGTERM, SIG_DFL);
    std::raise(SIGTERM);
  }
  return behaviour.exit_code;
}
