/*
 * Builds a text from pieces, each either a held string or a shared source that produces its bytes
 * on demand, so a long byte list need not sit in memory whole. The size is added up from the
 * pieces without producing the text, while writing and comparing pass the pieces in order through
 * a sink. A byte list is measured before it is made, then read back from its scratch file and
 * formatted whenever it is written. The failure texts combine the two kinds: held text around a
 * list of the left side.
 */
#include "golden_runner/runner/large_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "golden_runner/platform/scratch_file.h"
#include "golden_runner/runner/test.h"

namespace runner {
namespace {

// The number of decimal digits in one byte value: 7 gives 1, 42 gives 2 and 255 gives 3.
std::uint64_t listed_length(std::uint8_t value) { return value >= 100 ? 3 : value >= 10 ? 2 : 1; }

// A part of the list: the values of `bytes` as check_eq lists them, after
// a separator unless they come first.
void append_listed(std::string& out, std::span<const std::uint8_t> bytes, bool first) {
  // Without values there is nothing to separate, so not even the ", " may be added.
  if (bytes.empty()) return;
  const std::string listed = debug_value(bytes);
  if (!first) out += ", ";
  // Leaves out the brackets: "[1, 2]" has 6 characters, so 4 are taken from index 1, which gives
  // "1, 2".
  out.append(listed, 1, listed.size() - 2);
}

// The length of the list of `bytes` ("[", values, ", " between, "]").
std::uint64_t list_length(std::uint64_t count, std::uint64_t digits) {
  // For [1, 20, 255] this is 2 brackets, 2 * 2 for the separators and 6 digits: 12. Zero is a case
  // of its own because count - 1 would wrap round.
  return 2 + (count == 0 ? 0 : 2 * (count - 1)) + digits;
}

std::uint64_t digits_of(std::span<const std::uint8_t> bytes) {
  std::uint64_t digits = 0;
  for (const std::uint8_t value : bytes) digits += listed_length(value);
  return digits;
}

std::span<const std::uint8_t> bytes_of(std::string_view piece) {
  return {reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()};
}

// "[1, 2, 3]" of bytes held in an unnamed scratch file.
class ScratchByteList final : public TextSource {
 public:
  // `size` must be the exact length of the list write() produces, as size() returns it unchecked.
  ScratchByteList(std::shared_ptr<const platform::ScratchBytes> bytes, std::uint64_t size)
      : bytes_(std::move(bytes)), size_(size) {}

  std::uint64_t size() const override { return size_; }

  void write(const PieceSink& sink) const override {
    sink("[");
    // Counts bytes read, not characters listed. While it is zero no value has been written, so the
    // next piece gets no separator.
    std::uint64_t done = 0;
    std::string listed;
    auto read = bytes_->read_all([&](std::string_view piece) {
      // A piece (at most ScratchBytes::kPieceSize) lists as about five
      // times its size.
      listed.clear();
      append_listed(listed, bytes_of(piece), done == 0);
      sink(listed);
      done += piece.size();
    });
    // What the sink has received cannot be taken back, so a failed read ends the list with a note
    // instead of the missing values.
    if (!read) return give_up(sink, done, read.error());
    sink("]");
  }

 private:
  // A list that cannot be read back whole says so where it stops.
  void give_up(const PieceSink& sink, std::uint64_t done, const platform::Error& error) const {
    // Closes the bracket too, because write() returns straight after this. With 200000 bytes
    // stored and 65536 already listed, it reports 134464 more.
    sink(fmt::format(
        "<{} more bytes that could not be read back from the scratch file (in the temporary "
        "directory): {}>]",
        bytes_->size() - done, error.text()));
  }

  std::shared_ptr<const platform::ScratchBytes> bytes_;
  std::uint64_t size_;
};

}  // namespace

LargeText& LargeText::append(std::string_view bytes) {
  if (bytes.empty()) return *this;
  // Grows the last piece if it is held text, so a run of small appends stays one piece.
  if (pieces_.empty() || !std::holds_alternative<std::string>(pieces_.back())) {
    pieces_.emplace_back(std::string(bytes));
  } else {
    std::get<std::string>(pieces_.back()).append(bytes);
  }
  return *this;
}

LargeText& LargeText::append(std::shared_ptr<const TextSource> source) {
  // A null source is dropped, since the methods below dereference the sources without a check.
  if (source) pieces_.emplace_back(std::move(source));
  return *this;
}

LargeText& LargeText::append_text(const LargeText& other) {
  // Going through append() merges held text where the two texts meet. Sources are shared with
  // `other`, not copied.
  for (const Piece& piece : other.pieces_) {
    if (const auto* held = std::get_if<std::string>(&piece)) {
      append(*held);
    } else {
      append(std::get<std::shared_ptr<const TextSource>>(piece));
    }
  }
  return *this;
}

LargeText& LargeText::prepend(std::string_view bytes) {
  if (bytes.empty()) return *this;
  // Keeps the held text at the front in one piece, so held_start() shows the new bytes with the
  // old: "<" before "0a" gives "<0a".
  if (pieces_.empty() || !std::holds_alternative<std::string>(pieces_.front())) {
    pieces_.emplace(pieces_.begin(), std::string(bytes));
  } else {
    std::get<std::string>(pieces_.front()).insert(0, bytes);
  }
  return *this;
}

std::uint64_t LargeText::size() const {
  std::uint64_t total = 0;
  for (const Piece& piece : pieces_) {
    if (const auto* held = std::get_if<std::string>(&piece)) {
      total += held->size();
    } else {
      total += std::get<std::shared_ptr<const TextSource>>(piece)->size();
    }
  }
  return total;
}

bool LargeText::ends_with(char c) const {
  if (pieces_.empty()) return false;
  if (const auto* held = std::get_if<std::string>(&pieces_.back())) return held->ends_with(c);
  // A source offers its bytes only through write(), so all of it is produced to learn the last
  // one. If nothing comes, `last` stays empty and equals no character.
  std::optional<char> last;
  std::get<std::shared_ptr<const TextSource>>(pieces_.back())->write([&last](std::string_view p) {
    if (!p.empty()) last = p.back();
  });
  return last == c;
}

bool LargeText::is_held() const {
  // Also true of a text without pieces.
  return std::all_of(pieces_.begin(), pieces_.end(),
                     [](const Piece& piece) { return std::holds_alternative<std::string>(piece); });
}

void LargeText::write(const PieceSink& sink) const {
  for (const Piece& piece : pieces_) {
    if (const auto* held = std::get_if<std::string>(&piece)) {
      if (!held->empty()) sink(*held);
    } else {
      std::get<std::shared_ptr<const TextSource>>(piece)->write(sink);
    }
  }
}

std::string LargeText::str() const {
  // A single held piece is copied directly; otherwise the pieces are gathered through write().
  if (pieces_.size() == 1) {
    if (const auto* held = std::get_if<std::string>(&pieces_.front())) return *held;
  }
  std::string text;
  write([&text](std::string_view piece) { text += piece; });
  return text;
}

// The view points into the first piece, so it must not be used after the text is changed or
// destroyed.
std::string_view LargeText::held_start() const {
  if (pieces_.empty()) return {};
  if (const auto* held = std::get_if<std::string>(&pieces_.front())) return *held;
  return {};
}

bool LargeText::equals(std::string_view bytes) const {
  // Differing lengths settle the answer without reading a source.
  if (size() != bytes.size()) return false;
  bool same = true;
  write([&](std::string_view piece) {
    // `bytes` shrinks as pieces arrive, so each piece is compared with the front of what is left:
    // for "abcd" sent as "ab" and "cd", the second meets "cd". After a mismatch the remaining
    // pieces still arrive but are not compared.
    same = same && bytes.substr(0, piece.size()).compare(piece) == 0;
    // remove_prefix must not be asked for more than is left, which could happen if a source wrote
    // more than its size().
    bytes.remove_prefix(std::min(piece.size(), bytes.size()));
  });
  return same;
}

platform::Result<std::shared_ptr<const TextSource>> byte_list_from_scratch_file(
    std::span<const std::uint8_t> bytes) {
  auto opened = platform::ScratchBytes::open();
  if (!opened) return opened.error();
  std::shared_ptr<platform::ScratchBytes> file = std::move(opened).value();
  const std::string_view held(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (auto added = file->append(held); !added) return added.error();
  if (auto finished = file->finish(); !finished) return finished.error();
  // The length comes from `bytes`, still in memory here, so the file need not be read to measure
  // it.
  return std::shared_ptr<const TextSource>(
      std::make_shared<ScratchByteList>(file, list_length(bytes.size(), digits_of(bytes))));
}

platform::Result<std::shared_ptr<const TextSource>> byte_list_of(
    std::shared_ptr<const platform::ScratchBytes> bytes) {
  // These bytes are reached only through the file, so one full read adds up the digits before the
  // list is made.
  std::uint64_t digits = 0;
  auto measured =
      bytes->read_all([&digits](std::string_view piece) { digits += digits_of(bytes_of(piece)); });
  if (!measured) return measured.error();
  // Worked out before `bytes` is moved into the list.
  const std::uint64_t size = list_length(bytes->size(), digits);
  return std::shared_ptr<const TextSource>(
      std::make_shared<ScratchByteList>(std::move(bytes), size));
}

namespace {

// The held text with an empty left side, the list put in its place.
LargeText with_left_list(std::shared_ptr<const TextSource> listed,
                         std::span<const std::uint8_t> right,
                         std::optional<std::string_view> message) {
  const std::string right_list = debug_value(right);
  const std::string held = equality_failure_text("", right_list, message);
  // Counts back from the end, so nothing in the message can shift the cut: with a right side of
  // "[1, 2]" it falls 6 + 9 characters before the end. This depends on equality_failure_text
  // ending in "\n right: " and the right list.
  const std::size_t left_at =
      held.size() - right_list.size() - std::string_view("\n right: ").size();
  LargeText text(std::string_view(held).substr(0, left_at));
  text.append(std::move(listed));
  text.append(std::string_view(held).substr(left_at));
  return text;
}

}  // namespace

platform::Result<LargeText> large_bytes_equality_failure_text(
    std::span<const std::uint8_t> left, std::span<const std::uint8_t> right,
    std::optional<std::string_view> message) {
  // Only the left side goes to a scratch file; the right one is listed in memory.
  auto listed = byte_list_from_scratch_file(left);
  if (!listed) return listed.error();
  return with_left_list(std::move(listed).value(), right, message);
}

platform::Result<LargeText> large_bytes_equality_failure_text(
    std::shared_ptr<const platform::ScratchBytes> left, std::span<const std::uint8_t> right,
    std::optional<std::string_view> message) {
  // The left side is already in a file, so it is read once here for its length and again at each
  // write.
  auto listed = byte_list_of(std::move(left));
  if (!listed) return listed.error();
  return with_left_list(std::move(listed).value(), right, message);
}

}  // namespace runner
