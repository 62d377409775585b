/*
 * Two strictness levels of name check, and an escape for showing text in messages. The stricter
 * check first applies the looser one and then looks at the leading character.
 */
#include "name.h"

#include <algorithm>

#include <fmt/format.h>

namespace vesk {
namespace {

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_' || c == '-';
}

}  // namespace

bool is_plain_name(std::string_view name) {
  if (name.empty() || name.size() > max_name_length) return false;
  if (name == "." || name == "..") return false;
  return std::all_of(name.begin(), name.end(), is_name_char);
}

bool is_valid_name(std::string_view name) {
  // Runs first because front() needs a non-empty string, which the plain check guarantees.
  if (!is_plain_name(name)) return false;
  const char first = name.front();
  return (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') ||
         (first >= '0' && first <= '9');
}

std::string quote_text(std::string_view text) {
  std::string result = "'";
  for (char c : text) {
    // Where char is signed, 0xc3 would be -61; as unsigned it is 195, so it meets the upper bound
    // and prints as two hex digits.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7f || c == '\'' || c == '\\') {
      result += fmt::format("\\x{:02x}", byte);
    } else {
      result += c;
    }
  }
  result += '\'';
  return result;
}

}  // namespace vesk
