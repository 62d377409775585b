#include "mismatch_text.h"

#include <algorithm>
#include <span>

#include <fmt/format.h>

#include "golden_runner/runner/difference.h"
#include "golden_runner/runner/test.h"

namespace golden {
namespace {

// From this size on (where the line difference no longer shows lines), a
// produced stream's byte list is made from a scratch file as it is written.
constexpr std::size_t kListedFromScratchFile = runner::kDifferenceSizeLimit;

std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void append_values(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    if (out.back() != '[') out += ", ";
    out += std::to_string(static_cast<unsigned>(static_cast<unsigned char>(c)));
  }
}

// The list of a side of `size` bytes from its first and its last
// kShownEndBytes (`head` holds all of a short side).
std::string bounded_byte_list(std::string_view head, std::string_view tail, std::uint64_t size) {
  std::string out = "[";
  if (size <= 2 * kShownEndBytes + 1) {
    append_values(out, head);
  } else {
    append_values(out, head.substr(0, kShownEndBytes));
    out += fmt::format(", <{} more>", size - 2 * kShownEndBytes);
    append_values(out, tail.substr(tail.size() - kShownEndBytes));
  }
  return out + "]";
}

// A difference's sides, as its two labels name them.
runner::DifferenceSides sides(const std::string& golden_label, const std::string& produced_label) {
  return {golden_label, produced_label, "golden file", "produced output", "golden", "produced"};
}

// "\nproduced (N bytes): [...]\n  golden (M bytes): [...]", below a
// difference that shows no lines.
std::string readable_lists(std::string_view produced_head, std::string_view produced_tail,
                           std::uint64_t produced_size, std::string_view golden) {
  return fmt::format("\nproduced ({} bytes): {}\n  golden ({} bytes): {}", produced_size,
                     bounded_byte_list(produced_head, produced_tail, produced_size), golden.size(),
                     bounded_byte_list(golden, golden, golden.size()));
}

}  // namespace

std::string bounded_byte_list(std::string_view bytes) {
  return bounded_byte_list(bytes, bytes, bytes.size());
}

std::string stream_summary(const GoldenFiles& files, std::string_view stream_name,
                           std::string_view file_name) {
  return fmt::format("{} differs from {}", stream_name, files.display(file_name));
}

runner::LargeText stream_mismatch_text(const GoldenFiles& files, std::string_view stream_name,
                                       std::string_view file_name, std::string_view golden,
                                       std::string_view produced, std::string_view shown) {
  const std::string label = files.display(file_name);
  if (files.failure_form == FailureForm::byte_lists) {
    const std::string difference = runner::line_difference(
        golden, shown, sides(label, fmt::format("{} of the run", stream_name)));
    if (produced.size() > kListedFromScratchFile) {
      auto large = runner::large_bytes_equality_failure_text(bytes_of(produced), bytes_of(golden),
                                                             std::nullopt);
      // Without a scratch file that takes the bytes, the list is held: a
      // larger process, but the same text.
      if (large) return std::move(large.value().append("\n").append(difference));
    }
    std::string text = runner::bytes_equality_failure_text(bytes_of(produced), bytes_of(golden));
    text += '\n';
    text += difference;
    return text;
  }
  std::string text = stream_summary(files, stream_name, file_name);
  text += '\n';
  text += runner::line_difference(
      golden, shown,
      sides(fmt::format("{} (golden)", label), fmt::format("{} (produced)", stream_name)));
  if (!runner::shown_as_lines(golden, shown)) {
    text += readable_lists(produced, produced, produced.size(), golden);
  }
  return text;
}

platform::Result<runner::LargeText> kept_stream_mismatch_text(
    const GoldenFiles& files, std::string_view stream_name, std::string_view file_name,
    std::string_view golden, const platform::StreamBytes& produced) {
  const std::string label = files.display(file_name);
  // Enough of the start to reach past the first difference, as the line
  // that stands for the difference shows it.
  auto start = produced.read(0, golden.size() + runner::kDifferenceSnippetBytes);
  if (!start) return start.error();
  if (files.failure_form == FailureForm::byte_lists) {
    const std::string difference =
        runner::large_produced_difference(golden, start.value(), produced.size(),
                                          sides(label, fmt::format("{} of the run", stream_name)));
    auto large =
        runner::large_bytes_equality_failure_text(produced.file(), bytes_of(golden), std::nullopt);
    if (!large) return large.error();
    return std::move(large.value().append("\n").append(difference));
  }
  const std::uint64_t size = produced.size();
  auto tail = produced.read(size - std::min<std::uint64_t>(size, kShownEndBytes), kShownEndBytes);
  if (!tail) return tail.error();
  std::string text = stream_summary(files, stream_name, file_name);
  text += '\n';
  text += runner::large_produced_difference(
      golden, start.value(), size,
      sides(fmt::format("{} (golden)", label), fmt::format("{} (produced)", stream_name)));
  text += readable_lists(start.value(), tail.value(), size, golden);
  return runner::LargeText(std::move(text));
}

}  // namespace golden
