// Writes the given number of bytes to each output stream: half of standard
// error, then all of standard output, then the rest of standard error. A
// parent that reads the streams one after the other gets stuck whichever
// it reads first. Byte i of standard output is i % 251, of standard error
// i % 241.
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

bool write_all(HANDLE handle, const std::string& bytes, std::size_t from, std::size_t to) {
  while (from < to) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data() + from, static_cast<DWORD>(to - from), &written, nullptr) ||
        written == 0) {
      return false;
    }
    from += written;
  }
  return true;
}

std::string pattern(std::size_t size, std::size_t modulus) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i % modulus);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 100;
  const std::size_t size = std::strtoul(argv[1], nullptr, 10);
  const std::string out = pattern(size, 251);
  const std::string err = pattern(size, 241);
  const HANDLE stdout_handle = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE stderr_handle = GetStdHandle(STD_ERROR_HANDLE);
  const bool ok = write_all(stderr_handle, err, 0, size / 2) &&
                  write_all(stdout_handle, out, 0, size) &&
                  write_all(stderr_handle, err, size / 2, size);
  return ok ? 0 : 1;
}
