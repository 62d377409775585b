/*
 * Returns text unchanged if it passes a fixed list of plain characters, and single-quoted
 * otherwise.
 */
#include "quoting.h"

namespace golden_vesk {
namespace {

bool is_plain_shell_char(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '_':
    case '.':
    case '/':
    case '+':
    case '-':
    case ',':
    case ':':
    case '@':
    case '%':
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string shell_word(std::string_view text) {
  // Empty text counts as not plain, because unquoted it would vanish from the command instead of
  // staying a word.
  bool plain = !text.empty();
  for (const char c : text) plain = plain && is_plain_shell_char(c);
  if (plain) return std::string(text);
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

}  // namespace golden_vesk
