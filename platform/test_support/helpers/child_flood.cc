// Writes the given number of bytes to each output stream: half of standard
// error, then all of standard output, then the rest of standard error. A
// parent that reads the streams one after the other gets stuck whichever
// it reads first. Byte i of standard output is i % 251, of standard error
// i % 241.
#include <unistd.h>

#include "flood.h"

int main(int argc, char** argv) {
  return helpers::flood(argc, argv, [](helpers::Stream stream, std::string_view bytes) {
    const int fd = stream == helpers::Stream::out ? STDOUT_FILENO : STDERR_FILENO;
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  });
}
