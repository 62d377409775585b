/*
 * Tests read_file and write_all against things only a POSIX system offers: a FIFO, devices, a
 * socket and a pipe. They show that reading refuses what might block or never end, and that
 * writing carries on after partial writes and passes on the system's error.
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "golden_runner/platform/file.h"
#include "golden_runner/platform/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// The FIFO has no writer, so a blocking open would hang the test instead of failing it. The link
// to /dev/zero shows that the kind of the target counts, not that of the link.
TEST(ReadFile, RefusesWhatIsNotARegularFileAtOnce) {
  const TempDir dir = std::move(TempDir::create()).value();
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir.path() / "zero");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (dir.path() / "sock").string();
  // One byte less than the field is copied; the structure starts zeroed, so the path stays
  // terminated.
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  // Binding is what creates the socket's entry in the directory.
  ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

  const std::pair<const char*, const char*> cases[] = {
      {"fifo", "the file is a named pipe (FIFO), not a regular file"},
      {"zero", "the file is a character device, not a regular file"},
      // A socket cannot even be opened.
      {"sock", "No such device or address (os error 6)"},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    const auto read = read_file(dir.path() / name);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().text(), text);
  }
  ::close(sock);
}

// Every write to /dev/full fails with ENOSPC, so the error path runs without filling a disk.
TEST(WriteAll, FullDeviceGivesStorageFull) {
  const int descriptor = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  const Result<void> result = write_all(descriptor, "report line\n");
  close(descriptor);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().kind(), ErrorKind::StorageFull);
}

TEST(WriteAll, DeliversEveryByteThroughAPipe) {
  // More than a pipe holds, so the writes are partial while the reader drains.
  const std::string bytes(1 << 20, 'x');
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  std::string received;
  // The reader has to run beside the writer: 1 MiB does not fit in the pipe, and write_all would
  // wait forever for room.
  std::thread reader([&] {
    char buffer[4096];
    ssize_t count;
    while ((count = read(ends[0], buffer, sizeof buffer)) > 0) {
      received.append(buffer, static_cast<std::size_t>(count));
    }
  });
  const Result<void> result = write_all(ends[1], bytes);
  // The reader's loop ends when read gives 0, which happens only once the write end is closed.
  // Joining before this close would never return.
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(received.size(), bytes.size());
}

}  // namespace
}  // namespace platform
