#pragma once

// Test support: reading XML back with libxml2, and validating a JUnit
// document against the schema that CI servers use.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>

namespace runner::test_support {

struct XmlDocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocFree>;

inline std::string last_xml_error() {
  const xmlError* error = xmlGetLastError();
  return error && error->message ? error->message : "unknown error";
}

// The document parsed without network access, or a failure naming the
// parser's complaint.
inline XmlDoc parse_xml(const std::string& text, std::string& error) {
  xmlResetLastError();
  XmlDoc doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), "report.xml", nullptr,
                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!doc) error = last_xml_error();
  return doc;
}

inline std::string take_xml_string(xmlChar* text) {
  if (text == nullptr) return {};
  std::string result(reinterpret_cast<const char*>(text));
  xmlFree(text);
  return result;
}

// Attribute `name` of the root element, and the root's text content.
inline std::string root_attribute(const XmlDoc& doc, const char* name) {
  return take_xml_string(
      xmlGetProp(xmlDocGetRootElement(doc.get()), reinterpret_cast<const xmlChar*>(name)));
}
inline std::string root_text(const XmlDoc& doc) {
  return take_xml_string(xmlNodeGetContent(xmlDocGetRootElement(doc.get())));
}

// Well formed, and valid against the JUnit schema.
inline ::testing::AssertionResult is_valid_junit(const std::string& document) {
  std::string error;
  XmlDoc doc = parse_xml(document, error);
  if (!doc) return ::testing::AssertionFailure() << "not well formed: " << error;
  // The schema that CI servers check JUnit reports against, kept beside
  // this file.
  const char* const schema_path = RUNNER_JUNIT_SCHEMA;

  struct ParserFree {
    void operator()(xmlSchemaParserCtxt* p) const { xmlSchemaFreeParserCtxt(p); }
  };
  struct SchemaFree {
    void operator()(xmlSchema* s) const { xmlSchemaFree(s); }
  };
  struct ValidFree {
    void operator()(xmlSchemaValidCtxt* v) const { xmlSchemaFreeValidCtxt(v); }
  };
  std::unique_ptr<xmlSchemaParserCtxt, ParserFree> parser(xmlSchemaNewParserCtxt(schema_path));
  std::unique_ptr<xmlSchema, SchemaFree> schema(parser ? xmlSchemaParse(parser.get()) : nullptr);
  if (!schema) return ::testing::AssertionFailure() << "cannot read " << schema_path;
  std::unique_ptr<xmlSchemaValidCtxt, ValidFree> validator(xmlSchemaNewValidCtxt(schema.get()));
  // Complaints go into the assertion's message rather than to stderr.
  std::string complaints;
  xmlSchemaSetValidStructuredErrors(
      validator.get(),
      [](void* into, xmlErrorPtr complaint) {
        if (complaint && complaint->message)
          static_cast<std::string*>(into)->append(complaint->message);
      },
      &complaints);
  if (xmlSchemaValidateDoc(validator.get(), doc.get()) != 0) {
    return ::testing::AssertionFailure() << "not valid against the schema: " << complaints;
  }
  return ::testing::AssertionSuccess();
}

// One testcase element of a JUnit document, as a CI server reads it.
struct JunitCase {
  std::string classname;
  std::string name;
  std::string time;  // empty when the attribute is missing
  // The message of each failure element (an empty text where it has none),
  // and the names of the other child elements in order.
  std::vector<std::string> failure_messages;
  std::vector<std::string> other_children;
};

// Every testcase element of a well-formed document, in document order; an
// empty list for a document that does not parse.
inline std::vector<JunitCase> junit_cases(const std::string& document) {
  std::string error;
  const XmlDoc doc = parse_xml(document, error);
  std::vector<JunitCase> cases;
  if (!doc) return cases;
  const auto attribute = [](xmlNode* node, const char* name) {
    return take_xml_string(xmlGetProp(node, reinterpret_cast<const xmlChar*>(name)));
  };
  const auto named = [](xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE &&
           xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
  };
  // testsuites > testsuite > testcase
  for (xmlNode* suite = xmlDocGetRootElement(doc.get())->children; suite; suite = suite->next) {
    if (!named(suite, "testsuite")) continue;
    for (xmlNode* test = suite->children; test; test = test->next) {
      if (!named(test, "testcase")) continue;
      JunitCase found{
          attribute(test, "classname"), attribute(test, "name"), attribute(test, "time"), {}, {}};
      for (xmlNode* child = test->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (named(child, "failure")) {
          found.failure_messages.push_back(attribute(child, "message"));
        } else {
          found.other_children.emplace_back(reinterpret_cast<const char*>(child->name));
        }
      }
      cases.push_back(std::move(found));
    }
  }
  return cases;
}

}  // namespace runner::test_support
