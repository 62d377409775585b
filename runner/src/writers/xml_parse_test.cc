// What an XML parser reads back from the writers' output. Built where
// libxml2 is (not on Windows).

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "test_support/xml_check.h"
#include "writers/xml.h"

namespace runner {
namespace {

// What a parser gives back: the input itself where XML can hold it, U+FFFD
// where it cannot.
TEST(XmlWriters, ParseBackToTheInput) {
  const std::string replacement = "\xef\xbf\xbd";
  const std::pair<std::string, std::string> cases[] = {
      {"<&\"'> ]]> <? ?> <![CDATA[ x ]]>", "<&\"'> ]]> <? ?> <![CDATA[ x ]]>"},
      {"lines\nand\r\nreturns\r tabs\t", "lines\nand\r\nreturns\r tabs\t"},
      {"\x7f \xc2\x80 caf\xc3\xa9 \xf0\x9f\x98\x80", "\x7f \xc2\x80 caf\xc3\xa9 \xf0\x9f\x98\x80"},
      {"esc \x1b bell \x07", "esc " + replacement + " bell " + replacement},
  };
  for (const auto& [input, expected] : cases) {
    const std::string document =
        "<a v=\"" + xml_attribute(input) + "\">" + xml_cdata(input) + "</a>";
    std::string error;
    const test_support::XmlDoc doc = test_support::parse_xml(document, error);
    ASSERT_TRUE(doc) << error << "\n" << document;
    EXPECT_EQ(test_support::root_attribute(doc, "v"), expected) << document;
    EXPECT_EQ(test_support::root_text(doc), expected) << document;
  }
}

}  // namespace
}  // namespace runner
