// Escaping a large text in pieces gives exactly what escaping it whole
// gives, wherever a piece boundary falls: inside a UTF-8 sequence, an
// invalid one, or a "]]>" or "<?" that CDATA escapes as a whole.

#include "writers/text_sink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "golden_runner/runner/json_string.h"
#include "writers/xml.h"

namespace runner {
namespace {

// `escaped` of a small text is right (the escapers' own tests say so);
// plain letters around it escape to themselves.
struct Escaper {
  const char* name;
  std::string (*whole)(std::string_view);
  void (*in_pieces)(std::string_view, const TextSink&, std::size_t);
  std::size_t opening;  // length of "<![CDATA[" or of the opening quote
  std::size_t closing;
};

std::string inner(const Escaper& escaper, std::string_view text) {
  const std::string escaped = escaper.whole(text);
  return escaped.substr(escaper.opening, escaped.size() - escaper.opening - escaper.closing);
}

TEST(TextInPieces, AnyBoundaryGivesTheSameTextAsEscapingWhole) {
  const Escaper escapers[] = {
      {"cdata", xml_cdata, write_xml_cdata, 9, 3},
      {"json", json_string, write_json_string, 1, 1},
  };
  const std::string patterns[] = {
      "]]>",
      "]]]>",
      "<?",
      "a\nb\r",
      "\xc3\xa9",
      "\xe2\x82\xac",
      "\xf0\x9f\x98\x80",
      "\xe2\x82",
      "\xff\xfe",
      "\xef\xbf\xbe",
      std::string("\0\x1b", 2),
  };
  for (const Escaper& escaper : escapers) {
    for (const std::string& pattern : patterns) {
      // Pieces of 8 bytes; the pattern starts at every place around the
      // first boundary.
      constexpr std::size_t kPiece = 8;
      for (std::size_t before = 0; before <= 2 * kPiece; ++before) {
        SCOPED_TRACE(::testing::Message() << escaper.name << " "
                                          << ::testing::PrintToString(pattern) << " at " << before);
        const std::string text = std::string(before, 'a') + pattern + std::string(10, 'a');
        std::string pieces;
        std::size_t count = 0;
        escaper.in_pieces(
            text,
            [&](std::string_view piece) {
              pieces += piece;
              ++count;
            },
            kPiece);
        const std::string expected = escaper.whole("").substr(0, escaper.opening) +
                                     std::string(before, 'a') + inner(escaper, pattern) +
                                     std::string(10, 'a') +
                                     escaper.whole("").substr(escaper.opening);
        ASSERT_EQ(pieces, expected);
        EXPECT_GE(count, 4u) << "opening, two pieces, closing";
      }
    }
  }
}

}  // namespace
}  // namespace runner
