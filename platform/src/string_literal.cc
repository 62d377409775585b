/*
 * Renders text as a double-quoted literal for diagnostics. quote_literal walks the text one
 * decoded character at a time: valid printable characters are copied unchanged, control characters
 * become short or code point escapes, and bytes that are not valid UTF-8 become hex escapes.
 */
#include "golden_runner/platform/string_literal.h"

#include "golden_runner/platform/utf8.h"

namespace platform {
namespace {

// Code points are named in lower case (\u{1b}), stray bytes in upper
// case (\xFF).
constexpr char kLowerHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

}  // namespace

std::string code_point_escape(char32_t code_point) {
  std::string digits;
  // Digits come out lowest first, so each goes in front: 0x1b gives "b", then "1b". The loop runs
  // at least once, so zero still gets a digit.
  do {
    digits.insert(digits.begin(), kLowerHex[code_point & 0xFu]);
    code_point >>= 4;
  } while (code_point != 0);
  return "\\u{" + digits + "}";
}

std::string quote_literal(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (std::size_t at = 0; at < text.size();) {
    const utf8::Sequence sequence = utf8::decode(text, at);
    if (!sequence.valid) {
      // Every byte that starts no character is written on its own.
      const auto byte = static_cast<unsigned char>(text[at]);
      out += "\\x";
      out += kUpperHex[byte >> 4];
      out += kUpperHex[byte & 0xFu];
      ++at;
      continue;
    }
    const char32_t code_point = sequence.code_point;
    switch (code_point) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        // C0 controls without a short escape, DEL and the C1 controls.
        if (code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F)) {
          out += code_point_escape(code_point);
        } else {
          out.append(text.substr(at, sequence.length));
        }
    }
    at += sequence.length;
  }
  out += '"';
  return out;
}

}  // namespace platform
