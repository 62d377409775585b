#include "writers/xml.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support/xml_check.h"

namespace runner {
namespace {

constexpr const char* fffd = "\xef\xbf\xbd";

struct Case {
  std::string input;
  std::string expected;
};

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

// What a parser gives back: the input itself where XML can hold it.
TEST(XmlWriters, ParseBackToTheInput) {
  const Case cases[] = {
      {"<&\"'> ]]> <? ?> <![CDATA[ x ]]>", "<&\"'> ]]> <? ?> <![CDATA[ x ]]>"},
      {"lines\nand\r\nreturns\r tabs\t", "lines\nand\r\nreturns\r tabs\t"},
      {"\x7f \xc2\x80 caf\xc3\xa9 \xf0\x9f\x98\x80", "\x7f \xc2\x80 caf\xc3\xa9 \xf0\x9f\x98\x80"},
      {"esc \x1b bell \x07", std::string("esc ") + fffd + " bell " + fffd},
  };
  for (const auto& [input, expected] : cases) {
    const std::string document = "<a v=\"" + xml_attribute(input) + "\">" + xml_cdata(input) + "</a>";
    std::string error;
    const test_support::XmlDoc doc = test_support::parse_xml(document, error);
    ASSERT_TRUE(doc) << error << "\n" << document;
    EXPECT_EQ(test_support::root_attribute(doc, "v"), expected) << document;
    EXPECT_EQ(test_support::root_text(doc), expected) << document;
  }
}

}  // namespace
}  // namespace runner
