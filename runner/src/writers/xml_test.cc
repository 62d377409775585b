/*
 * Checks the exact escaped text for attributes and for CDATA, each from a table of inputs and
 * expected results. It compares strings only and parses no XML.
 */
#include "writers/xml.h"

#include <gtest/gtest.h>

#include <string>

namespace runner {
namespace {

constexpr const char* fffd = "\xef\xbf\xbd";

struct Case {
  std::string input;
  std::string expected;
};

// \xc2\x85 is one character, so it gives one reference, and the two noncharacters of three bytes
// give one replacement each.
TEST(XmlAttribute, EscapesSpecialAndControlCharacters) {
  const Case cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"<&\"'>", "&lt;&amp;&quot;&apos;&gt;"},
      {"a\nb\tc\rd", "a&#xA;b&#x9;c&#xD;d"},
      {"del \x7f c1 \xc2\x85", "del &#x7F; c1 &#x85;"},
      {"nul " + std::string("\0", 1) + " esc \x1b", std::string("nul ") + fffd + " esc " + fffd},
      {"nonchar \xef\xbf\xbe\xef\xbf\xbf", std::string("nonchar ") + fffd + fffd},
      {"bad \xff", std::string("bad ") + fffd},
      {"caf\xc3\xa9 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xf0\x9f\x98\x80"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(xml_attribute(input), expected) << ::testing::PrintToString(input);
  }
}

// Each line break closes a section and opens the next, so a text that ends in one leaves an empty
// section last. A \r\n gives two breaks, with an empty section between them.
TEST(XmlCdata, SplitsSectionsAroundMarkersAndLineBreaks) {
  const Case cases[] = {
      {"", "<![CDATA[]]>"},
      {"plain & <b>", "<![CDATA[plain & <b>]]>"},
      {"a]]>b", "<![CDATA[a]]]]><![CDATA[>b]]>"},
      {"]]]>", "<![CDATA[]]]]]><![CDATA[>]]>"},
      {"<?xml?>", "<![CDATA[<]]><![CDATA[?xml?>]]>"},
      {"one\ntwo\n", "<![CDATA[one]]>&#xA;<![CDATA[two]]>&#xA;<![CDATA[]]>"},
      {"crlf\r\n", "<![CDATA[crlf]]>&#xD;<![CDATA[]]>&#xA;<![CDATA[]]>"},
      {"tab\tstays", "<![CDATA[tab\tstays]]>"},
      {"esc \x1b[0m", std::string("<![CDATA[esc ") + fffd + "[0m]]>"},
      {"bad \xc3(", std::string("<![CDATA[bad ") + fffd + "(]]>"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(xml_cdata(input), expected) << ::testing::PrintToString(input);
  }
}

}  // namespace
}  // namespace runner
