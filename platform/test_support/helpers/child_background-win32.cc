// Leaves a background process behind that holds both output streams: run
// without arguments, it writes "started\n", starts itself again with the
// argument "background" (inheriting its streams) and exits at once; the
// background process writes "finished\n" after a pause, then exits.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
  // Binary streams: the parent compares bytes, without CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  if (argc == 2 && std::string_view(argv[1]) == "background") {
    Sleep(300);
    std::fputs("finished\n", stdout);
    std::fputs("background done\n", stderr);
    return 0;
  }
  std::fputs("started\n", stdout);
  std::fflush(stdout);
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring line = L"\"" + std::wstring(self) + L"\" background";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  if (!CreateProcessW(self, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                      &child)) {
    return 100;
  }
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return 0;
}
