// child_copy_input.cc on Windows: the same copy, with ReadFile and
// WriteFile, so that no C runtime turns line feeds into CR LF.
#include <windows.h>

#include <cstring>

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "none") == 0) return 0;
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  char buffer[65536];
  DWORD count = 0;
  while (ReadFile(in, buffer, sizeof buffer, &count, nullptr) && count > 0) {
    for (DWORD done = 0; done < count;) {
      DWORD written = 0;
      if (!WriteFile(out, buffer + done, count - done, &written, nullptr) || written == 0) return 1;
      done += written;
    }
  }
  return 0;
}
