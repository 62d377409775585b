// Writes each argument to standard output as UTF-8, each followed by a NUL
// byte. The arguments are read as the C runtime splits the UTF-16 command
// line, and written in binary mode, so nothing is translated on the way.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

int main() {
  _setmode(_fileno(stdout), _O_BINARY);
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (argv == nullptr) return 100;
  for (int i = 1; i < count; ++i) {
    const int length = static_cast<int>(wcslen(argv[i]));
    const int size = WideCharToMultiByte(CP_UTF8, 0, argv[i], length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, argv[i], length, text.data(), size, nullptr, nullptr);
    std::fwrite(text.c_str(), 1, text.size() + 1, stdout);
  }
  return 0;
}
