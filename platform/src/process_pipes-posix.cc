/*
 * Carries a child's output and input through POSIX pipes in small steps. StreamReader gathers a
 * stream in growing chunks of memory, moves to a scratch file once the held bytes pass the limit,
 * and gives up the result in take. A failure on the way is remembered and closes the pipe, and
 * take then returns it as the error. InputWriter sends its bytes as the pipe has room and closes
 * its end when they are written or can no longer be.
 */
#include "process_pipes-posix.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "run_errors.h"

namespace platform::child_process {
namespace {

// The child's standard streams are put in place with dup2 on 0, 1 and 2;
// a pipe end that already sits on one of those (the parent runs with a
// standard stream closed) would be overwritten first, so it is moved up.
bool move_above_standard_streams(Fd& fd) {
  if (fd.get() > STDERR_FILENO) return true;
  // Takes the lowest free number from 3 up. The CLOEXEC form is needed because a duplicate made
  // with plain F_DUPFD would stay open in a program started later.
  const int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0) return false;
  fd.reset(moved);
  return true;
}

}  // namespace

std::optional<Error> make_pipe(Pipe& pipe) {
  int fds[2];
  // The flag is set in the same call that makes the pipe. Set afterwards, it would leave a moment
  // in which a child started on another thread could inherit an end and keep the stream open.
  if (::pipe2(fds, O_CLOEXEC) != 0) return Error::last_os_error();
  // Both ends have an owner before either is moved, so neither leaks when a move fails.
  pipe.read.reset(fds[0]);
  pipe.write.reset(fds[1]);
  if (!move_above_standard_streams(pipe.read) || !move_above_standard_streams(pipe.write)) {
    return Error::last_os_error();
  }
  return std::nullopt;
}

#ifdef GOLDEN_VESK_BENCH_WITHOUT_MAPPED_CHUNKS
// A benchmark's build without the machinery: chunks from the allocator,
// the first one made before the first read.
Chunk::Chunk(std::size_t capacity) : bytes_(new char[capacity]), capacity_(capacity) {}
#else
Chunk::Chunk(std::size_t capacity)
    : bytes_(static_cast<char*>(
          ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))),
      capacity_(capacity) {
  // mmap reports failure as MAP_FAILED, not as null. Throwing bad_alloc lets callers handle mapped
  // and allocated chunks alike.
  if (bytes_ == MAP_FAILED) throw std::bad_alloc();
}
#endif

Chunk::Chunk(Chunk&& other) noexcept
    : bytes_(std::exchange(other.bytes_, nullptr)),
      capacity_(other.capacity_),
      used_(other.used_) {}

Chunk::~Chunk() {
#ifdef GOLDEN_VESK_BENCH_WITHOUT_MAPPED_CHUNKS
  delete[] bytes_;
#else
  if (bytes_ != nullptr) ::munmap(bytes_, capacity_);
#endif
}

std::size_t StreamReader::read_some() noexcept {
  if (scratch_) return read_to_scratch_file();
#ifndef GOLDEN_VESK_BENCH_WITHOUT_MAPPED_CHUNKS
  const std::size_t n = chunks_.empty() ? read_first() : read_held();
#else
  const std::size_t n = read_held();
#endif
  held_size_ += n;
  // The limit is checked after the read, so memory may pass it by up to one read before the bytes
  // move to the file. A stream of exactly the limit stays in memory.
  if (n > 0 && held_limit_ && held_size_ > *held_limit_) move_to_scratch_file();
  return n;
}

// Returns 0 both at the end of the stream and on failure, with the descriptor closed either way;
// failure_ tells them apart. A read interrupted by a signal is simply repeated.
std::size_t StreamReader::read_into(char* space, std::size_t size) noexcept {
  for (;;) {
    const ssize_t n = ::read(fd_.get(), space, std::min(size, kLargestRead));
    if (n > 0) return static_cast<std::size_t>(n);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      fail(kind_of_errno(errno), errno);
      return 0;
    }
    fd_.reset();
    return 0;
  }
}

std::size_t StreamReader::read_held() noexcept {
  try {
    if (chunks_.empty() || chunks_.back().free_size() == 0) {
      // 64 KiB (what a pipe holds by default) first, then twice the last.
      const std::size_t capacity =
          chunks_.empty() ? kFirstChunk : std::min(2 * chunks_.back().capacity(), kLargestChunk);
      chunks_.emplace_back(capacity);
    }
  } catch (const std::bad_alloc&) {
    fail(ErrorKind::OutOfMemory, std::nullopt);
    return 0;
  }
  Chunk& chunk = chunks_.back();
  const std::size_t n = read_into(chunk.free_space(), chunk.free_size());
  chunk.commit(n);
  return n;
}

// The first read goes to the stack: a stream that stays empty, as most
// do, costs no chunk of its own.
std::size_t StreamReader::read_first() noexcept {
  char buffer[kFirstChunk];
  const std::size_t n = read_into(buffer, sizeof buffer);
  if (n == 0) return 0;
  try {
    chunks_.emplace_back(kFirstChunk);
  } catch (const std::bad_alloc&) {
    fail(ErrorKind::OutOfMemory, std::nullopt);
    return 0;
  }
  std::memcpy(chunks_.back().free_space(), buffer, n);
  chunks_.back().commit(n);
  return n;
}

void StreamReader::move_to_scratch_file() noexcept {
  try {
    auto opened = ScratchBytes::open();
    if (!opened) return fail(opened.error());
    for (const Chunk& chunk : chunks_) {
      if (auto added = opened.value()->append(chunk.bytes()); !added) return fail(added.error());
    }
    // Made before scratch_ is set, because read_some switches to the file as soon as scratch_
    // exists and read_to_scratch_file then uses the passage without checking. By that point the
    // file already holds the earlier chunks, so order is kept.
    passage_.emplace(kLargestRead);
    scratch_ = std::move(opened).value();
  } catch (const std::bad_alloc&) {
    return fail(ErrorKind::OutOfMemory, std::nullopt);
  }
  chunks_.clear();
}

std::size_t StreamReader::read_to_scratch_file() noexcept {
  passage_->clear();
  const std::size_t n = read_into(passage_->free_space(), passage_->free_size());
  if (n == 0) return 0;
  try {
    // The bytes read are not committed to the passage, so free_space still points at the first of
    // them.
    if (auto added = scratch_->append({passage_->free_space(), n}); !added) {
      fail(added.error());
      return 0;
    }
  } catch (const std::bad_alloc&) {
    fail(ErrorKind::OutOfMemory, std::nullopt);
    return 0;
  }
  return n;
}

void StreamReader::fail(ErrorKind kind, std::optional<int> os_code) noexcept {
  // The first failure is kept, since later ones may only follow from it. Closing the descriptor
  // below means that nothing more is read from this stream.
  if (!failure_) failure_.emplace(kind, os_code);
  chunks_.clear();
  scratch_.reset();
  passage_.reset();
  fd_.reset();
}

Result<KeptStream> StreamReader::take() {
  if (scratch_ && !failure_) {
    // A failure to finish goes through fail, which drops the file, so the next test is false and
    // the error is returned further down.
    if (auto finished = scratch_->finish(); !finished) fail(finished.error());
  }
  if (scratch_ && !failure_) {
    passage_.reset();
    return KeptStream{std::string(), std::move(scratch_)};
  }
  std::size_t total = 0;
  for (const Chunk& chunk : chunks_) total += chunk.bytes().size();
  std::string bytes;
  if (!failure_) {
    try {
      // Reserving the total first means the appends below need no more memory, so running out
      // shows up here, while it can still be reported.
      bytes.reserve(total);
    } catch (const std::bad_alloc&) {
      fail(ErrorKind::OutOfMemory, std::nullopt);
    }
  }
  if (failure_) {
    const auto [kind, os_code] = *failure_;
    return stream_not_kept(name_, os_code ? Error::from_errno(*os_code) : Error::of_kind(kind));
  }
  while (!chunks_.empty()) {
    bytes.append(chunks_.front().bytes());
    // Each chunk is released once copied, so memory use falls while the string fills.
    chunks_.pop_front();
  }
  return KeptStream{std::move(bytes), nullptr};
}

InputWriter::InputWriter(Fd fd, std::string_view bytes) : fd_(std::move(fd)), bytes_(bytes) {
  // Without input the end is closed at once, and the child reads end of input instead of waiting.
  // Non-blocking writes keep a full pipe from stalling the caller. bytes_ is only a view, so the
  // text must outlive the writer.
  if (bytes_.empty() || ::fcntl(fd_.get(), F_SETFL, O_NONBLOCK) != 0) fd_.reset();
}

void InputWriter::write_some() noexcept {
  for (;;) {
    const ssize_t n = ::write(fd_.get(), bytes_.data(), std::min(bytes_.size(), kLargestWrite));
    if (n > 0) {
      // A write may take only part: of 100 bytes with 60 written, the last 40 wait for the next
      // call. Closing after the final byte is what gives the child its end of input.
      bytes_.remove_prefix(static_cast<std::size_t>(n));
      if (bytes_.empty()) fd_.reset();
      return;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // Reached for instance when the child has closed its input. The rest is dropped without an
    // error, since a child need not read all it is given.
    fd_.reset();
    return;
  }
}

}  // namespace platform::child_process
