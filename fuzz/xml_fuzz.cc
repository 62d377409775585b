// The XML attribute and CDATA writers: a document holding their output is
// always well formed, and libxml2 reads back every text made of characters
// that XML 1.0 allows unchanged, in the attribute and in the element.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "fuzz_check.h"
#include "golden_runner/runner/text.h"
#include "writers/xml.h"

namespace {

// Whether every character is one XML 1.0 allows: tab, line feed, carriage
// return, U+0020..U+D7FF, U+E000..U+FFFD, U+10000 and above.
bool only_xml_characters(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      if (lead < 0x20 && lead != '\t' && lead != '\n' && lead != '\r') return false;
      ++i;
    } else if (lead >= 0xF0) {
      i += 4;
    } else if (lead >= 0xE0) {
      // U+FFFE and U+FFFF are EF BF BE and EF BF BF.
      if (lead == 0xEF && static_cast<unsigned char>(utf8[i + 1]) == 0xBF &&
          static_cast<unsigned char>(utf8[i + 2]) >= 0xBE) {
        return false;
      }
      i += 3;
    } else {
      i += 2;
    }
  }
  return true;
}

std::string owned(xmlChar* text) {
  std::string copy = text == nullptr ? "" : reinterpret_cast<const char*>(text);
  xmlFree(text);
  return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><t v=\"" +
                               runner::xml_attribute(input) + "\">" + runner::xml_cdata(input) +
                               "</t>";
  fuzz::require(document.find('\n') == std::string::npos, "the output holds no line break");

  xmlDocPtr doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr,
                                "UTF-8", XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  fuzz::require(doc != nullptr, "the document is well formed");
  xmlNodePtr root = xmlDocGetRootElement(doc);
  const std::string attribute = owned(xmlGetProp(root, reinterpret_cast<const xmlChar*>("v")));
  const std::string content = owned(xmlNodeGetContent(root));
  xmlFreeDoc(doc);

  if (runner::is_valid_utf8(input) && only_xml_characters(input)) {
    fuzz::require(attribute == input, "the attribute reads back unchanged");
    fuzz::require(content == input, "the CDATA sections read back unchanged");
  }
  return 0;
}
