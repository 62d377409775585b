#pragma once

// Decoding UTF-8 one sequence at a time: the one decoder that validation,
// lossy decoding and quoting in every layer are built on. Inline, because
// its callers walk long captures byte by byte.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::utf8 {

// U+FFFD REPLACEMENT CHARACTER, encoded.
inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct Sequence {
  // Bytes taken: the whole sequence when it is valid, else the maximal
  // invalid subpart (at least 1), as the Unicode standard recommends
  // replacing it.
  std::size_t length = 0;
  bool valid = false;
  char32_t code_point = 0;  // when valid
};

// Whether `byte` continues a sequence (10xxxxxx) rather than starting one:
// a cut before it would split a character.
inline constexpr bool is_continuation(char byte) {
  return (static_cast<std::uint8_t>(byte) & 0xC0u) == 0x80u;
}

// Where a cut at `at` (at most bytes.size()) moves back to so as not to
// split a character: the start of the sequence that holds byte `at`.
inline constexpr std::size_t character_start(std::string_view bytes, std::size_t at) {
  while (at > 0 && at < bytes.size() && is_continuation(bytes[at])) --at;
  return at;
}

// The bytes that a sequence starting with `lead` claims by its form alone
// (1 for ASCII and for a byte that starts nothing), without checking them.
inline constexpr std::size_t claimed_length(char lead) {
  const auto byte = static_cast<std::uint8_t>(lead);
  return byte < 0xC0 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
}

// The sequence that starts at `at`, which must be inside `bytes`.
inline Sequence decode(std::string_view bytes, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(bytes[k]); };
  const std::uint8_t lead = byte(at);
  if (lead < 0x80) return {1, true, lead};
  std::size_t continuation_bytes = 0;
  char32_t value = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuation_bytes = 1, value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuation_bytes = 2, value = lead & 0x0Fu;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuation_bytes = 3, value = lead & 0x07u;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return {1, false, 0};
  }
  for (std::size_t k = 1; k <= continuation_bytes; ++k) {
    if (at + k >= bytes.size()) return {k, false, 0};
    const std::uint8_t next = byte(at + k);
    if (k == 1 ? (next < low || next > high) : (next < 0x80 || next > 0xBF)) return {k, false, 0};
    value = (value << 6) | (next & 0x3Fu);
  }
  return {continuation_bytes + 1, true, value};
}

// Whether all of `bytes` is valid UTF-8.
inline bool is_valid(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const Sequence sequence = decode(bytes, at);
    if (!sequence.valid) return false;
    at += sequence.length;
  }
  return true;
}

}  // namespace platform::utf8
