/*
 * Checks the colour lookup through TERM and how write_all delivers or fails. The colour cases hold
 * TERM at a chosen value with a scoped guard, while the write cases use a real device and a real
 * pipe to bring out a failed write and partial ones. In the pipe case a second thread drains the
 * data while the main thread writes.
 */
#include "platform/terminal.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace platform {
namespace {

// Sets TERM for one test and puts the old value back afterwards.
class ScopedTerm {
 public:
  explicit ScopedTerm(const char* value) {
    if (const char* old = std::getenv("TERM")) old_ = old;
    if (value != nullptr) {
      setenv("TERM", value, 1);
    } else {
      unsetenv("TERM");
    }
  }
  ~ScopedTerm() {
    // An empty optional means TERM was unset before, so it is unset again rather than set to a
    // blank value.
    if (old_) {
      setenv("TERM", old_->c_str(), 1);
    } else {
      unsetenv("TERM");
    }
  }
  ScopedTerm(const ScopedTerm&) = delete;
  ScopedTerm& operator=(const ScopedTerm&) = delete;

 private:
  std::optional<std::string> old_;
};

TEST(TerminalColours, ReadsColourSequencesOfTheNamedTerminal) {
  ScopedTerm term("xterm");
  const auto colours = TerminalColours::from_environment();
  ASSERT_TRUE(colours.has_value());
  EXPECT_EQ(colours->foreground(Colour::Red), "\x1b[31m");
  EXPECT_EQ(colours->foreground(Colour::Green), "\x1b[32m");
  EXPECT_EQ(colours->foreground(Colour::Yellow), "\x1b[33m");
  EXPECT_EQ(colours->foreground(Colour::Cyan), "\x1b[36m");
  EXPECT_EQ(colours->reset(), "\x1b(B\x1b[m");
}

TEST(TerminalColours, NoneWithoutAUsableDescription) {
  for (const char* value : {static_cast<const char*>(nullptr), "", "no-such-terminal-type", "dumb"}) {
    ScopedTerm term(value);
    EXPECT_FALSE(TerminalColours::from_environment().has_value())
        << "TERM=" << (value != nullptr ? value : "(unset)");
  }
}

TEST(WriteAll, FullDeviceGivesStorageFull) {
  // Writes to /dev/full fail with ENOSPC, which exercises the error path without filling a disk.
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
  // The reader starts before the write: with nobody draining the pipe, write_all would block once
  // it is full.
  std::thread reader([&] {
    char buffer[4096];
    ssize_t count;
    while ((count = read(ends[0], buffer, sizeof buffer)) > 0) {
      received.append(buffer, static_cast<std::size_t>(count));
    }
  });
  const Result<void> result = write_all(ends[1], bytes);
  // Closing the write end gives the reader its end of file; joining first would wait forever.
  close(ends[1]);
  reader.join();
  close(ends[0]);
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(received.size(), bytes.size());
}

}  // namespace
}  // namespace platform
