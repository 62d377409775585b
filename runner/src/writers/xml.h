#pragma once

// Text inside an XML 1.0 document.

#include <string>
#include <string_view>

#include "writers/text_sink.h"

namespace runner {

// `text` for a double-quoted attribute value: & < > " ' as entities; tab,
// line feed, carriage return and U+007F..U+009F as character references,
// so that a parser gives them back unchanged (a literal line break would
// come back as a space); characters that XML 1.0 does not allow at all
// (other C0 controls, U+FFFE, U+FFFF) and bytes that are not valid UTF-8
// become U+FFFD. The result never holds a line break.
std::string xml_attribute(std::string_view text);

// Captured output as CDATA. The output is read as UTF-8 with replacement
// characters, then every "]]>" becomes "]]]]><![CDATA[>", every "<?"
// "<]]><![CDATA[?" and every line feed "]]>&#xA;<![CDATA["; the result is
// wrapped in "<![CDATA[" and "]]>". A carriage return leaves the section
// the same way as "]]>&#xD;<![CDATA[" (a parser would turn it into a line
// feed otherwise), and characters that XML 1.0 does not allow become
// U+FFFD. The result never holds a line break.
std::string xml_cdata(std::string_view output);
// The same, written to `sink` in pieces of about `piece_size` bytes of
// `output` each.
void write_xml_cdata(std::string_view output, const TextSink& sink,
                     std::size_t piece_size = kTextPieceSize);
// The same, with the section's opening and closing marks handed to `marks`
// and the escaped body to `body`: each body piece is whole in itself (it
// never ends inside an escape), so a reader may leave any of them out and
// still have a well-formed section.
void write_xml_cdata(std::string_view output, const TextSink& marks, const TextSink& body,
                     std::size_t piece_size = kTextPieceSize);
// The same for a text written in pieces of its own (large_text.h).
void write_large_xml_cdata(const LargeText& output, const TextSink& marks, const TextSink& body);

}  // namespace runner
