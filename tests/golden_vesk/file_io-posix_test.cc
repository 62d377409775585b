// Golden files that are not regular files are refused at once, saying what
// they are, instead of blocking (a FIFO) or never ending (/dev/zero).

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>

#include <gtest/gtest.h>

#include "file_io.h"
#include "platform/temp_dir.h"

namespace golden_vesk {
namespace {

namespace fs = std::filesystem;

TEST(ReadFileBytes, RefusesWhatIsNotARegularFileAtOnce) {
  const platform::TempDir dir = std::move(platform::TempDir::create()).value();
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir.path() / "zero");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (dir.path() / "sock").string();
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

  const std::pair<const char*, const char*> cases[] = {
      {"fifo", "the file is a named pipe (FIFO), not a regular file"},
      {"zero", "the file is a character device, not a regular file"},
      // A socket cannot even be opened.
      {"sock", "No such device or address (os error 6)"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    const auto read = read_file_bytes(dir.path() / name);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().text(), text);
  }
  ::close(sock);
}

}  // namespace
}  // namespace golden_vesk
