#pragma once

// A text that may be too large to hold: a failure's message and a test's
// captured output are pieces of held bytes and pieces made only when they
// are written (a byte list of a stream kept on disk), so that a report of a
// gigabyte of output never holds it whole.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "golden_runner/platform/result.h"
#include "golden_runner/platform/scratch_file.h"

namespace runner {

// Where a text goes, piece after piece.
using PieceSink = std::function<void(std::string_view)>;

// Text made when it is written. Immutable once made; written from the
// runner's thread while the test that made it may still read its size.
class TextSource {
 public:
  virtual ~TextSource() = default;
  // The bytes write() gives, known without making them.
  virtual std::uint64_t size() const = 0;
  // Hands the text to `sink` in consecutive pieces of bounded size. A
  // source that cannot make all of it gives a note in place of the rest,
  // never fewer bytes without saying so.
  virtual void write(const PieceSink& sink) const = 0;
};

class LargeText {
 public:
  LargeText() = default;
  // NOLINTBEGIN(google-explicit-constructor): a text is a large text.
  LargeText(std::string text) { append(text); }
  LargeText(std::string_view text) { append(text); }
  LargeText(const char* text) { append(std::string_view(text)); }
  // NOLINTEND(google-explicit-constructor)

  LargeText& append(std::string_view bytes);
  LargeText& append(std::shared_ptr<const TextSource> source);
  LargeText& append_text(const LargeText& other);
  LargeText& prepend(std::string_view bytes);

  bool empty() const { return size() == 0; }
  std::uint64_t size() const;
  // Whether the last byte is `c` (false when empty).
  bool ends_with(char c) const;
  // Whether every byte is held (no piece is made when written).
  bool is_held() const;

  // The whole text to `sink`, in order, in pieces.
  void write(const PieceSink& sink) const;
  // The whole text as one string: for small texts, tests and the last
  // words of a process that cannot unwind.
  std::string str() const;
  // The held bytes before the first piece that is made when written.
  std::string_view held_start() const;

  // Friends found only beside a LargeText: a comparison of two plain texts
  // must never make one.
  friend bool operator==(const LargeText& text, std::string_view bytes) {
    return text.equals(bytes);
  }
  friend std::ostream& operator<<(std::ostream& out, const LargeText& text) {
    return out << text.str();
  }

 private:
  bool equals(std::string_view bytes) const;

  using Piece = std::variant<std::string, std::shared_ptr<const TextSource>>;
  std::vector<Piece> pieces_;
};

// Bytes kept in an unnamed scratch file, shown as check_eq shows bytes
// ("[104, 105]"), the list made piece by piece when it is written. Fails
// when the scratch file cannot be made or cannot take the bytes (the
// caller then builds the list in memory).
platform::Result<std::shared_ptr<const TextSource>> byte_list_from_scratch_file(
    std::span<const std::uint8_t> bytes);

// The list of bytes already kept in a scratch file (a run's stream kept on
// disk), made when it is written. Fails when the file cannot be read back
// to measure the list.
platform::Result<std::shared_ptr<const TextSource>> byte_list_of(
    std::shared_ptr<const platform::ScratchBytes> bytes);

// bytes_equality_failure_text (test.h) with the left side's list made when
// it is written, from a scratch file: the failure of a comparison of a
// large output. Fails as byte_list_from_scratch_file does.
platform::Result<LargeText> large_bytes_equality_failure_text(
    std::span<const std::uint8_t> left, std::span<const std::uint8_t> right,
    std::optional<std::string_view> message);

// The same with the left side already in a scratch file.
platform::Result<LargeText> large_bytes_equality_failure_text(
    std::shared_ptr<const platform::ScratchBytes> left, std::span<const std::uint8_t> right,
    std::optional<std::string_view> message);

}  // namespace runner
