#include "runner/text.h"

#include "platform/utf8.h"

namespace runner {

std::string utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t valid_from = 0;  // start of the run of valid bytes not yet copied
  std::size_t at = 0;
  while (at < bytes.size()) {
    const platform::utf8::Sequence sequence = platform::utf8::decode(bytes, at);
    if (!sequence.valid) {
      text.append(bytes.substr(valid_from, at - valid_from));
      text.append(platform::utf8::kReplacement);
      valid_from = at + sequence.length;
    }
    at += sequence.length;
  }
  text.append(bytes.substr(valid_from));
  return text;
}

bool is_valid_utf8(std::string_view bytes) { return platform::utf8::is_valid(bytes); }

}  // namespace runner
