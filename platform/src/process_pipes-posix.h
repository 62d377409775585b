#pragma once

// The pipes of a child process and the readers of its output streams.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "fd-posix.h"
#include "golden_runner/platform/os_error.h"
#include "golden_runner/platform/result.h"
#include "golden_runner/platform/scratch_file.h"

namespace platform::child_process {

struct Pipe {
  Fd read;
  Fd write;
};

// Makes a pipe whose ends are close-on-exec, so that a child started at the
// same moment on another thread never inherits them, and sit above the
// standard streams' descriptors.
std::optional<Error> make_pipe(Pipe& pipe);

// A block of memory straight from the kernel: freeing it gives the pages
// back at once, where a freed heap block could stay resident and double
// the memory that a large output costs.
class Chunk {
 public:
  explicit Chunk(std::size_t capacity);
  Chunk(Chunk&& other) noexcept;
  Chunk& operator=(Chunk&&) = delete;
  ~Chunk();

  char* free_space() { return bytes_ + used_; }
  std::size_t free_size() const { return capacity_ - used_; }
  std::size_t capacity() const { return capacity_; }
  void commit(std::size_t n) { used_ += n; }
  void clear() { used_ = 0; }
  std::string_view bytes() const { return {bytes_, used_}; }

 private:
  char* bytes_;
  std::size_t capacity_;
  std::size_t used_ = 0;
};

// A stream's bytes once the run is over: held, or in a scratch file.
struct KeptStream {
  std::string bytes;
  std::shared_ptr<const ScratchBytes> file;
};

// Bytes of one output stream, kept in chunks while the child runs, so that
// a growing output is never copied; they are joined into one string of the
// exact size at the end. Past `held_limit` (when there is one) they move
// to a scratch file and the rest goes straight there. A stream that could
// not be read or kept whole is an error, never a shorter stream: `name`
// says which in its message.
class StreamReader {
 public:
  StreamReader(Fd fd, std::string_view name, std::optional<std::uint64_t> held_limit)
      : fd_(std::move(fd)), name_(name), held_limit_(held_limit) {}

  // Reads until end of stream.
  void drain() {
    while (read_some() > 0) {
    }
  }

  // One read. Gives the number of bytes read; 0 means the reader is done,
  // at end of stream or after a failure. A failure (a read error, memory
  // that cannot be had) drops what was read, is kept for take(), and closes
  // the pipe early, so that the child gets a broken pipe instead of
  // blocking on a pipe that nobody drains.
  std::size_t read_some() noexcept;

  int fd() const { return fd_.get(); }

  // Stops reading, keeping what was read: a process out of reach still
  // holds the stream.
  void give_up() noexcept { fd_.reset(); }

  // Moves the bytes into one string, giving back each chunk once copied
  // (or hands over the scratch file); the error (naming the stream and the
  // cause) when the stream failed.
  Result<KeptStream> take();

 private:
  static constexpr std::size_t kFirstChunk = 64 * 1024;
  static constexpr std::size_t kLargestChunk = 8 * 1024 * 1024;
  static constexpr std::size_t kLargestRead = 1024 * 1024;

  std::size_t read_first() noexcept;
  // Reads into the chunks; past the held limit, moves them to a scratch file.
  std::size_t read_held() noexcept;
  std::size_t read_to_scratch_file() noexcept;
  void move_to_scratch_file() noexcept;
  void fail(ErrorKind kind, std::optional<int> os_code) noexcept;
  void fail(const Error& error) noexcept { fail(error.kind(), error.os_code()); }
  // One read into `space`, retried when interrupted; 0 at the end (the
  // pipe closed) or after a failure.
  std::size_t read_into(char* space, std::size_t size) noexcept;

  Fd fd_;
  std::string_view name_;
  std::optional<std::uint64_t> held_limit_;
  std::deque<Chunk> chunks_;
  std::uint64_t held_size_ = 0;
  // Once the stream outgrew the limit: its file, and the one chunk that
  // each read goes through on its way there.
  std::unique_ptr<ScratchBytes> scratch_;
  std::optional<Chunk> passage_;
  // Why the stream could not be kept: the kind, and the error number of a
  // failed read.
  std::optional<std::pair<ErrorKind, std::optional<int>>> failure_;
};

// The command's input bytes, written as fast as the child takes them (the
// pipe end is made non-blocking, so a child that reads slowly never holds
// up the draining of its output). The pipe closes once they are all
// written, or when the child stops reading: a broken pipe ends the writing,
// not the run (the caller keeps SIGPIPE blocked meanwhile). Without bytes
// the pipe closes at once.
class InputWriter {
 public:
  InputWriter(Fd fd, std::string_view bytes);

  int fd() const { return fd_.get(); }
  void write_some() noexcept;
  void give_up() noexcept { fd_.reset(); }

 private:
  static constexpr std::size_t kLargestWrite = 1024 * 1024;

  Fd fd_;
  std::string_view bytes_;
};

}  // namespace platform::child_process
