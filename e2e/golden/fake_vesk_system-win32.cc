#include "fake_vesk_system.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <process.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The text for the late writer travels in its environment as hexadecimal
// digits, so that any bytes arrive unchanged.
constexpr const char* kLateStderrVariable = "FAKE_VESK_LATE_STDERR";

std::string hex_of(const std::string& text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

std::string text_of(const std::string& hex) {
  std::string text;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    text += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return text;
}

}  // namespace

void use_binary_streams() {
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

// The tool starts itself again, without waiting; the C runtime hands the
// new process its standard streams.
bool write_stderr_later(const std::string& text) {
  std::wstring self(32768, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
  if (length == 0 || length == self.size()) return false;
  self.resize(length);
  if (_putenv_s(kLateStderrVariable, hex_of(text).c_str()) != 0) return false;
  // The spawn functions join the arguments with blanks, unquoted.
  const std::wstring quoted_self = L"\"" + self + L"\"";
  const std::string argument = kLateStderrArgument;
  const std::wstring wide_argument(argument.begin(), argument.end());
  return _wspawnl(_P_NOWAIT, self.c_str(), quoted_self.c_str(), wide_argument.c_str(), nullptr) !=
         -1;
}

int run_late_stderr_writer() {
  Sleep(1000);
  const char* hex = std::getenv(kLateStderrVariable);
  const std::string text = text_of(hex != nullptr ? hex : "");
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  return 0;
}
