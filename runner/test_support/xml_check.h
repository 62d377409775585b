#pragma once

// Test support: reading XML back with libxml2, and validating a JUnit
// document against the schema that CI servers use.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#ifdef RUNNER_TEST_WITH_LIBXML2
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#endif

namespace runner::testing {

// Skips the calling test when XML cannot be checked in this build.
#ifdef RUNNER_TEST_WITH_LIBXML2
#define SKIP_WITHOUT_XML_CHECKS() (void)0
#else
#define SKIP_WITHOUT_XML_CHECKS() \
  GTEST_SKIP() << "built without libxml2: XML documents are not read back"
#endif

#ifdef RUNNER_TEST_WITH_LIBXML2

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

#endif

// The schema shipped in the shared data folder beside the project.
inline std::optional<std::filesystem::path> junit_schema_path() {
#ifdef RUNNER_JUNIT_SCHEMA
  std::filesystem::path path(RUNNER_JUNIT_SCHEMA);
  if (std::filesystem::exists(path)) return path;
#endif
  return std::nullopt;
}

// Well formed, and valid against the JUnit schema when it is at hand.
inline ::testing::AssertionResult is_valid_junit(const std::string& document) {
#ifdef RUNNER_TEST_WITH_LIBXML2
  std::string error;
  XmlDoc doc = parse_xml(document, error);
  if (!doc) return ::testing::AssertionFailure() << "not well formed: " << error;
  const auto schema_path = junit_schema_path();
  if (!schema_path) {
    std::cerr << "note: the JUnit schema junit-10.xsd was not found in the shared data folder; "
                 "documents are checked for well-formedness only\n";
    return ::testing::AssertionSuccess();
  }

  struct ParserFree {
    void operator()(xmlSchemaParserCtxt* p) const { xmlSchemaFreeParserCtxt(p); }
  };
  struct SchemaFree {
    void operator()(xmlSchema* s) const { xmlSchemaFree(s); }
  };
  struct ValidFree {
    void operator()(xmlSchemaValidCtxt* v) const { xmlSchemaFreeValidCtxt(v); }
  };
  std::unique_ptr<xmlSchemaParserCtxt, ParserFree> parser(
      xmlSchemaNewParserCtxt(schema_path->c_str()));
  std::unique_ptr<xmlSchema, SchemaFree> schema(parser ? xmlSchemaParse(parser.get()) : nullptr);
  if (!schema) return ::testing::AssertionFailure() << "cannot read " << *schema_path;
  std::unique_ptr<xmlSchemaValidCtxt, ValidFree> validator(xmlSchemaNewValidCtxt(schema.get()));
  // Complaints go into the assertion's message rather than to stderr.
  std::string complaints;
  xmlSchemaSetValidStructuredErrors(
      validator.get(),
      [](void* into, xmlErrorPtr complaint) {
        if (complaint && complaint->message) static_cast<std::string*>(into)->append(complaint->message);
      },
      &complaints);
  if (xmlSchemaValidateDoc(validator.get(), doc.get()) != 0) {
    return ::testing::AssertionFailure() << "not valid against the schema: " << complaints;
  }
  return ::testing::AssertionSuccess();
#else
  (void)document;
  std::cerr << "note: built without libxml2; JUnit documents are not checked\n";
  return ::testing::AssertionSuccess();
#endif
}

}  // namespace runner::testing
