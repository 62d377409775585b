#include "golden_runner/runner/visible_text.h"

#include <utility>

#include <fmt/format.h>

namespace runner {
namespace {

bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

void append_hex(std::string& out, unsigned char byte) { out += fmt::format("\\x{:02X}", byte); }

// The bytes that a literal writes by name.
const char* named_escape(char c) {
  static constexpr std::pair<char, const char*> kNamed[] = {
      {'\n', "\\n"}, {'\r', "\\r"}, {'\t', "\\t"}, {'\0', "\\0"}, {'"', "\\\""}, {'\\', "\\\\"},
  };
  for (const auto& [byte, name] : kNamed) {
    if (byte == c) return name;
  }
  return nullptr;
}

// Control characters but the tab as \xNN and a carriage return as \r; with
// `keep_line_ends`, a line feed and a carriage return before one as they are.
std::string visible(std::string_view text, bool keep_line_ends) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    const bool line_end = c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
    if (keep_line_ends && line_end) {
      out += c;
    } else if (c == '\r') {
      out += "\\r";
    } else if (c != '\t' && is_control(byte)) {
      append_hex(out, byte);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

std::string quoted_bytes(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (const char* name = named_escape(c)) {
      out += name;
    } else if (is_control(byte) || byte >= 0x80) {
      append_hex(out, byte);
    } else {
      out += c;
    }
  }
  out += '"';
  return out;
}

std::string visible_line(std::string_view line) { return visible(line, false); }

std::string visible_text(std::string_view text) { return visible(text, true); }

}  // namespace runner
