// child_flood.cc on Windows: the same streams, written with WriteFile, so
// that no C runtime turns line feeds into CR LF.
#include <windows.h>

#include "flood.h"

int main(int argc, char** argv) {
  return helpers::flood(argc, argv, [](helpers::Stream stream, std::string_view bytes) {
    const HANDLE handle =
        GetStdHandle(stream == helpers::Stream::out ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    while (!bytes.empty()) {
      DWORD written = 0;
      if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
          written == 0) {
        return false;
      }
      bytes.remove_prefix(written);
    }
    return true;
  });
}
