// Writes the given number of bytes to each output stream: half of standard
// error, then all of standard output, then the rest of standard error. A
// parent that reads the streams one after the other gets stuck whichever
// it reads first. Byte i of standard output is i % 251, of standard error
// i % 241.
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

bool write_all(int fd, const std::string& bytes, std::size_t from, std::size_t to) {
  while (from < to) {
    const ssize_t n = ::write(fd, bytes.data() + from, to - from);
    if (n <= 0) return false;
    from += static_cast<std::size_t>(n);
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
  const auto size = static_cast<std::size_t>(std::strtoull(argv[1], nullptr, 10));
  const std::string out = pattern(size, 251);
  const std::string err = pattern(size, 241);
  const bool ok = write_all(STDERR_FILENO, err, 0, size / 2) &&
                  write_all(STDOUT_FILENO, out, 0, size) &&
                  write_all(STDERR_FILENO, err, size / 2, size);
  return ok ? 0 : 1;
}
