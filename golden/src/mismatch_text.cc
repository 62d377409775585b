#include "mismatch_text.h"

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

}  // namespace

std::string bounded_byte_list(std::string_view bytes) {
  std::string out = "[";
  if (bytes.size() <= 2 * kShownEndBytes + 1) {
    append_values(out, bytes);
  } else {
    append_values(out, bytes.substr(0, kShownEndBytes));
    out += fmt::format(", <{} more>", bytes.size() - 2 * kShownEndBytes);
    append_values(out, bytes.substr(bytes.size() - kShownEndBytes));
  }
  return out + "]";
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
    const std::string difference =
        runner::line_difference(golden, shown,
                                {label, fmt::format("{} of the run", stream_name), "golden file",
                                 "produced output", "golden", "produced"});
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
      {fmt::format("{} (golden)", label), fmt::format("{} (produced)", stream_name), "golden file",
       "produced output", "golden", "produced"});
  if (!runner::shown_as_lines(golden, shown)) {
    text += fmt::format("\nproduced ({} bytes): {}\n  golden ({} bytes): {}", produced.size(),
                        bounded_byte_list(produced), golden.size(), bounded_byte_list(golden));
  }
  return text;
}

}  // namespace golden
