/*
 * Escapes text for an XML attribute value or a CDATA section. An attribute is built whole in
 * memory, while CDATA goes through the shared piece writers, which replace invalid UTF-8, cut the
 * text and pass each part to append_cdata_body. Both appenders thus get valid UTF-8 and rely on it
 * when they skip bytes. starts_cdata_escape must match the opening bytes of each longer mark that
 * append_cdata_body looks for, or a cut could split one.
 */
#include "writers/xml.h"

#include <cstdint>

#include "golden_runner/platform/utf8.h"
#include "golden_runner/runner/text.h"

namespace runner {
namespace {

// U+FFFE and U+FFFF in UTF-8.
bool is_noncharacter_at(std::string_view text, std::size_t i) {
  // U+FFFD differs only in its last byte, \xBD, so replacement characters already in the text pass
  // unchanged.
  return text.substr(i, 2) == "\xEF\xBF" && i + 2 < text.size() &&
         (text[i + 2] == '\xBE' || text[i + 2] == '\xBF');
}

// A C0 control character other than tab, line feed and carriage return.
bool is_forbidden_control(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

void append_reference(std::string& out, std::uint32_t code) {
  static constexpr char hex[] = "0123456789ABCDEF";
  out += "&#x";
  // Writes two digits at most, so `code` must be below 0x100: 0x85 gives 85, and a tab gives 9.
  if (code >= 0x10) out += hex[code >> 4];
  out += hex[code & 0xf];
  out += ';';
}

void append_attribute(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The named cases continue the loop, so the checks below see only what falls to default.
    switch (c) {
      case '&':
        out += "&amp;";
        continue;
      case '<':
        out += "&lt;";
        continue;
      case '>':
        out += "&gt;";
        continue;
      case '"':
        out += "&quot;";
        continue;
      case '\'':
        out += "&apos;";
        continue;
      case '\t':
      case '\n':
      case '\r':
        append_reference(out, static_cast<unsigned char>(c));
        continue;
      default:
        break;
    }
    // XML 1.0 does not allow these even as references, so they are replaced.
    if (is_forbidden_control(c)) {
      out += platform::utf8::kReplacement;
    } else if (c == '\x7F') {
      append_reference(out, 0x7F);
    } else if (c == '\xC2' && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // U+0080..U+009F: valid UTF-8 here, so the next byte is 0x80..0x9F.
      append_reference(out, static_cast<unsigned char>(text[i + 1]));
      // The reference stands for both bytes; the second would otherwise be copied after it.
      ++i;
    } else if (is_noncharacter_at(text, i)) {
      out += platform::utf8::kReplacement;
      i += 2;
    } else {
      out += c;
    }
  }
}

void append_cdata_body(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::string_view rest = text.substr(i);
    // A plain "]]>" would end the section, so its brackets stay in one section and its ">" opens
    // the next. In "]]]>" the first bracket is copied, and the match comes at the second.
    if (rest.starts_with("]]>")) {
      out += "]]]]><![CDATA[>";
      i += 2;
    } else if (rest.starts_with("<?")) {
      out += "<]]><![CDATA[?";
      i += 1;
    } else if (text[i] == '\n') {
      // A reference is not read as one inside CDATA, so it stands between two sections.
      out += "]]>&#xA;<![CDATA[";
    } else if (text[i] == '\r') {
      out += "]]>&#xD;<![CDATA[";
    } else if (is_forbidden_control(text[i])) {
      out += platform::utf8::kReplacement;
    } else if (is_noncharacter_at(text, i)) {
      out += platform::utf8::kReplacement;
      // With the loop's own step, this passes all three bytes.
      i += 2;
    } else {
      out += text[i];
    }
  }
}

// "]]>" and "<?" are escaped as a whole: a piece never ends inside them.
bool starts_cdata_escape(char c) { return c == ']' || c == '<'; }

}  // namespace

std::string xml_attribute(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  if (is_valid_utf8(text)) {
    append_attribute(out, text);
  } else {
    append_attribute(out, utf8_lossy(text));
  }
  return out;
}

std::string xml_cdata(std::string_view output) {
  std::string out;
  // 12 is the opening mark's 9 bytes and the closing mark's 3.
  out.reserve(output.size() + 12);
  write_xml_cdata(output, [&out](std::string_view piece) { out += piece; });
  return out;
}

void write_xml_cdata(std::string_view output, const TextSink& sink, std::size_t piece_size) {
  write_xml_cdata(output, sink, sink, piece_size);
}

void write_xml_cdata(std::string_view output, const TextSink& marks, const TextSink& body,
                     std::size_t piece_size) {
  marks("<![CDATA[");
  // Empty output sends nothing to `body`, which leaves an empty section.
  write_escaped(output, starts_cdata_escape, append_cdata_body, body, piece_size);
  marks("]]>");
}

void write_large_xml_cdata(const LargeText& output, const TextSink& marks, const TextSink& body) {
  marks("<![CDATA[");
  write_escaped_pieces(output, starts_cdata_escape, append_cdata_body, body);
  marks("]]>");
}

}  // namespace runner
