/*
 * Writes text as a quoted JSON string, either into one string or piece by piece to a sink. The
 * quotes are sent here, and the text between them goes through the shared piece writers, which
 * replace invalid UTF-8 and call append_escaped for each part.
 */
#include "golden_runner/runner/json_string.h"

#include "writers/text_sink.h"

namespace runner {
namespace {

void append_escaped(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default: {
        // Without the cast, a signed char from 0x80 up would be negative and pass the test for
        // control characters.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
          out += "\\u00";
          // 0x1b gives the digits 1 and b after the fixed 00.
          out += hex[byte >> 4];
          out += hex[byte & 0xf];
        } else {
          out += c;
        }
      }
    }
  }
}

// Every character is escaped on its own.
bool keeps_nothing(char) { return false; }

}  // namespace

std::string json_string(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  write_json_string(text, [&out](std::string_view piece) { out += piece; });
  return out;
}

void write_json_string(std::string_view text, const std::function<void(std::string_view)>& sink,
                       std::size_t piece_size) {
  // Sent apart from the text, so an empty text still gives a pair of quotes.
  sink("\"");
  write_escaped(text, keeps_nothing, append_escaped, sink, piece_size);
  sink("\"");
}

void write_large_json_string(const LargeText& text,
                             const std::function<void(std::string_view)>& sink) {
  sink("\"");
  write_escaped_pieces(text, keeps_nothing, append_escaped, sink);
  sink("\"");
}

}  // namespace runner
