/*
 * Turns a failed check into a thrown Failure whose message quotes both values. A check returns
 * quietly when it holds; otherwise it builds its text and hands it down through fail and
 * fail_with_summary to fail_with_large_message, the one place that adds the notes, runs the
 * failure hook and throws. Notes form a linked list headed by a thread_local pointer, so a failure
 * sees just those alive on its own thread. `where` is passed on unchanged at each step, so the
 * reported position is the one the check was given.
 */
#include <string>
#include <vector>

#include <fmt/format.h>

#include "failure_hook.h"
#include "golden_runner/runner/difference.h"
#include "golden_runner/runner/test.h"
#include "golden_runner/runner/visible_text.h"

namespace runner {

namespace {

// The innermost living FailureNote of the thread.
thread_local FailureNote* innermost_note = nullptr;

}  // namespace

// Pushes this note: outer_ takes the old head before the body replaces it. The list holds the
// object's address, so a note must stay where it was built.
FailureNote::FailureNote(std::string line) : line_(std::move(line)), outer_(innermost_note) {
  innermost_note = this;
}

// Restores the saved head, which is right only when notes end in the reverse order of their making
// and on the same thread, as nested locals do.
FailureNote::~FailureNote() { innermost_note = outer_; }

void fail(std::string message, std::source_location where) {
  fail_with_summary({}, std::move(message), where);
}

void fail_with_summary(std::string summary, std::string message, std::source_location where) {
  fail_with_large_message(std::move(summary), LargeText(std::move(message)), where);
}

void fail_with_large_message(std::string summary, LargeText message, std::source_location where) {
  std::vector<const std::string*> notes;
  for (const FailureNote* note = innermost_note; note != nullptr; note = note->outer_) {
    if (!note->line_.empty()) notes.push_back(&note->line_);
  }
  // The walk above went from the innermost note outwards, so reading it backwards puts the
  // outermost first. Each note brings its own line feed, even after a message that ends in one:
  // "got: text\n" is then followed by an empty line.
  for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
    message.append("\n");
    message.append(**it);
  }
  // The hook and the exception share this one text. The hook must run before the throw, because
  // the throw moves the pointer away and unwinding ends the scopes of the failing code.
  auto shared = std::make_shared<const LargeText>(std::move(message));
  run_failure_hook(shared, position_of(where));
  throw Failure(std::move(shared), where, std::move(summary));
}

void check(bool condition, std::string_view message, std::source_location where) {
  // The message becomes a string only on failure, so a passing check copies nothing.
  if (!condition) fail(std::string(message), where);
}

namespace {

// Appends "[120, 10]" without an intermediate string: a failure about a large
// output is already several times its size.
std::size_t debug_bytes_length(std::span<const std::uint8_t> bytes) {
  // Two brackets and ", " between neighbours. The empty case stands apart because size() - 1 would
  // wrap around. For {120, 10}: 2 + 2 + 3 + 2 = 9, the length of "[120, 10]".
  std::size_t length = 2 + (bytes.empty() ? 0 : 2 * (bytes.size() - 1));
  for (const std::uint8_t value : bytes) length += value >= 100 ? 3 : value >= 10 ? 2 : 1;
  return length;
}

// Room for the failure hook's header and note around a large message.
constexpr std::size_t kFailureHookRoom = 4096;

// This loop and debug_bytes_length must agree to the character: the text grows once to the
// computed length and is filled through a raw pointer. A change of format belongs in both.
void append_debug_bytes(std::string& out, std::span<const std::uint8_t> bytes) {
  const std::size_t length = debug_bytes_length(bytes);
  const std::size_t start = out.size();
  out.resize(start + length);
  char* p = out.data() + start;
  *p++ = '[';
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) {
      *p++ = ',';
      *p++ = ' ';
    }
    const unsigned value = bytes[i];
    // The tests look at the whole value, not at the digit, so an inner zero is kept: 205 gives 2,
    // then 205 / 10 % 10 = 0, then 5.
    if (value >= 100) *p++ = static_cast<char>('0' + value / 100);
    if (value >= 10) *p++ = static_cast<char>('0' + value / 10 % 10);
    *p++ = static_cast<char>('0' + value % 10);
  }
  *p = ']';
}

std::string equality_text_head(std::optional<std::string_view> message) {
  std::string text = "assertion `left == right` failed";
  // An empty message is not an absent one: it still adds ": ".
  if (message) {
    text += ": ";
    text += *message;
  }
  return text;
}

}  // namespace

std::string equality_failure_text(std::string_view left, std::string_view right,
                                  std::optional<std::string_view> message) {
  std::string text = equality_text_head(message);
  // 18 is the length of the two labels below, 9 characters each with the line feed.
  text.reserve(text.size() + left.size() + right.size() + 18);
  text += "\n  left: ";
  text += left;
  text += "\n right: ";
  text += right;
  return text;
}

std::string debug_value(std::int64_t value) { return fmt::format("{}", value); }

std::string debug_value(std::span<const std::uint8_t> bytes) {
  std::string text;
  append_debug_bytes(text, bytes);
  return text;
}

std::string debug_value(std::string_view text) { return quoted_bytes(text); }

void check_eq(std::string_view left, std::string_view right,
              std::optional<std::string_view> message, std::source_location where) {
  if (left == right) return;
  std::string text = equality_failure_text(debug_value(left), debug_value(right), message);
  // True only if something follows the first line feed: "ab\n" is one line, "a\nb" is two.
  const auto multi_line = [](std::string_view side) {
    const std::size_t line_feed = side.find('\n');
    return line_feed != side.npos && line_feed + 1 < side.size();
  };
  // One side of several lines is enough. The arguments swap places because line_difference takes
  // the expected side first: lines of `right` get '-', those of `left` get '+'.
  if ((multi_line(left) || multi_line(right)) && shown_as_lines(right, left)) {
    text += '\n';
    text += line_difference(right, left, kLeftRightSides);
  }
  fail(std::move(text), where);
}

void check_eq(std::int64_t left, std::int64_t right, std::optional<std::string_view> message,
              std::source_location where) {
  if (left != right) {
    fail(equality_failure_text(debug_value(left), debug_value(right), message), where);
  }
}

std::string bytes_equality_failure_text(std::span<const std::uint8_t> left,
                                        std::span<const std::uint8_t> right,
                                        std::optional<std::string_view> message) {
  constexpr std::string_view kLeft = "\n  left: ", kRight = "\n right: ";
  std::string text = equality_text_head(message);
  // Made once, at its final size: the failure hook's header and note fit
  // in the room left after it, so the text becomes the captured output in
  // place (the byte lists are about five times the bytes they show).
  text.reserve(text.size() + kLeft.size() + debug_bytes_length(left) + kRight.size() +
               debug_bytes_length(right) + kFailureHookRoom);
  text += kLeft;
  append_debug_bytes(text, left);
  text += kRight;
  append_debug_bytes(text, right);
  return text;
}

void check_eq_bytes(std::span<const std::uint8_t> left, std::span<const std::uint8_t> right,
                    std::optional<std::string_view> message, std::source_location where) {
  // The form with four iterators compares lengths too, so a list that is merely the start of the
  // other counts as different.
  if (std::equal(left.begin(), left.end(), right.begin(), right.end())) return;
  std::string text = bytes_equality_failure_text(left, right, message);
  const std::string_view left_text(reinterpret_cast<const char*>(left.data()), left.size());
  const std::string_view right_text(reinterpret_cast<const char*>(right.data()), right.size());
  // Unlike check_eq, this asks for no second line: even a single line is hard to recognise in a
  // list of numbers.
  if (shown_as_lines(right_text, left_text)) {
    text += '\n';
    text += line_difference(right_text, left_text, kLeftRightSides);
  }
  fail(std::move(text), where);
}

std::string error_result_failure_text(std::string_view error_debug) {
  return fmt::format("called `Result::unwrap()` on an `Err` value: {}", error_debug);
}

void fail_with_error(std::string_view error_debug, std::source_location where) {
  fail(error_result_failure_text(error_debug), where);
}

}  // namespace runner
