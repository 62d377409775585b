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

std::string visible_line(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      out += "\\r";
    } else if (c != '\t' && is_control(byte)) {
      append_hex(out, byte);
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace runner
