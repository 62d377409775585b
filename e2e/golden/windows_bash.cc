// A stand-in for bash on Windows machines that have none (Wine in CI): the
// golden suite's delivery cases run `bash -c "echo 'TEXT' | PROGRAM ARGS"`,
// and this program runs exactly that script form, making the pipe itself.
// Built as bash.exe and put first on PATH by the tests that need it; a real
// Windows machine uses Git for Windows' bash instead.
//
// The words after the pipe follow the shell's rules for blanks, single
// quotes and backslashes, which is all the suite's scripts use. Anything
// else is refused with status 2, as bash refuses a script it cannot parse.

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "golden_runner/platform/windows_arguments.h"

namespace {

constexpr int kUsage = 2;
constexpr int kNotFound = 127;

struct Script {
  std::wstring input;               // what the program reads, line feed included
  std::vector<std::wstring> words;  // the program and its arguments
};

void complain(const std::wstring& text) {
  const std::wstring line = L"bash: " + text + L"\n";
  const int size = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), bytes.data(), size,
                      nullptr, nullptr);
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), bytes.data(), static_cast<DWORD>(bytes.size()),
            &written, nullptr);
}

// Splits shell words: blanks separate them, '...' keeps everything literal,
// a backslash outside quotes keeps the next character.
std::optional<std::vector<std::wstring>> split_words(std::wstring_view text) {
  std::vector<std::wstring> words;
  std::wstring word;
  bool in_word = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c == L' ' || c == L'\t') {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
    } else if (c == L'\'') {
      const std::size_t end = text.find(L'\'', i + 1);
      if (end == text.npos) return std::nullopt;
      word.append(text.substr(i + 1, end - i - 1));
      i = end;
      in_word = true;
    } else if (c == L'\\' && i + 1 < text.size()) {
      word += text[++i];
      in_word = true;
    } else if (c == L'"' || c == L'|' || c == L';' || c == L'&' || c == L'$' || c == L'`') {
      return std::nullopt;  // more shell than this stand-in knows
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

// "echo 'TEXT' | WORDS..."
std::optional<Script> parse(std::wstring_view script) {
  constexpr std::wstring_view kEcho = L"echo '";
  if (script.substr(0, kEcho.size()) != kEcho) return std::nullopt;
  const std::size_t close = script.find(L'\'', kEcho.size());
  if (close == script.npos) return std::nullopt;
  constexpr std::wstring_view kPipe = L" | ";
  if (script.substr(close + 1, kPipe.size()) != kPipe) return std::nullopt;
  auto words = split_words(script.substr(close + 1 + kPipe.size()));
  if (!words || words->empty()) return std::nullopt;
  return Script{std::wstring(script.substr(kEcho.size(), close - kEcho.size())) + L"\n",
                std::move(*words)};
}

bool is_file(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

HANDLE inheritable(HANDLE handle) {
  HANDLE copy = nullptr;
  DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE,
                  DUPLICATE_SAME_ACCESS);
  return copy;
}

int run(const Script& script) {
  // The suite names the program by its path; bash would also find a bare
  // name on PATH, which its scripts never need.
  std::wstring program = script.words.front();
  if (!is_file(program) && is_file(program + L".exe")) program += L".exe";
  if (!is_file(program)) {
    complain(L"line 1: " + script.words.front() + L": No such file or directory");
    return kNotFound;
  }
  std::wstring line = L"\"" + program + L"\"";
  for (std::size_t i = 1; i < script.words.size(); ++i) {
    platform::append_windows_argument(line, script.words[i]);
  }

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE input_read = nullptr;
  HANDLE input_write = nullptr;
  if (!CreatePipe(&input_read, &input_write, &inherit, 0)) return kNotFound;
  SetHandleInformation(input_write, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input_read;
  startup.hStdOutput = inheritable(GetStdHandle(STD_OUTPUT_HANDLE));
  startup.hStdError = inheritable(GetStdHandle(STD_ERROR_HANDLE));
  PROCESS_INFORMATION child{};
  const BOOL started = CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0,
                                      nullptr, nullptr, &startup, &child);
  CloseHandle(input_read);
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
  if (!started) {
    CloseHandle(input_write);
    complain(line + L": cannot execute");
    return 126;
  }

  // echo's output as UTF-8; a reader that stops early is no error of ours.
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, script.input.data(), static_cast<int>(script.input.size()),
                          nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, script.input.data(), static_cast<int>(script.input.size()),
                      bytes.data(), size, nullptr, nullptr);
  DWORD written = 0;
  WriteFile(input_write, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(input_write);

  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return static_cast<int>(status);
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr || count != 3 || std::wstring_view(argv[1]) != L"-c") {
    complain(L"this stand-in only runs: bash -c \"echo 'TEXT' | PROGRAM ARGS\"");
    return kUsage;
  }
  const std::optional<Script> script = parse(argv[2]);
  if (!script) {
    complain(L"this stand-in cannot run the script: " + std::wstring(argv[2]));
    return kUsage;
  }
  return run(*script);
}
