// Small OpenDocument files for tests: the XML of a body wrapped in a package
// (mimetype, content.xml and, when given, styles.xml) or in a flat document.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "converter/core/input_file.h"
#include "tests/support/zip_writer.h"

namespace scrivo::odftest {

// Each declaration starts with a space so the constant can be appended straight after an element
// name. The meta prefix is not declared here, so the metadata test appends its own declaration.
inline constexpr const char* kNamespaces =
    R"( xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0")"
    R"( xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0")"
    R"( xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0")"
    R"( xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0")"
    R"( xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0")"
    R"( xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0")"
    R"( xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0")"
    R"( xmlns:dc="http://purl.org/dc/elements/1.1/")"
    R"( xmlns:xlink="http://www.w3.org/1999/xlink")";

// content.xml around `body` (the children of office:body), with the
// children of office:automatic-styles before it.
inline std::string Content(const std::string& body, const std::string& automaticStyles = "") {
  // Automatic styles come before the body, as in a real content.xml. The list tests pass their
  // list styles through this parameter so those styles are found in content.xml itself.
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content") +
         kNamespaces + "><office:automatic-styles>" + automaticStyles + "</office:automatic-styles><office:body>" +
         body + "</office:body></office:document-content>";
}

// styles.xml: named styles (children of office:styles) and master pages.
inline std::string Styles(const std::string& masterStyles, const std::string& styles = "") {
  // The master styles come first among the parameters because most callers give only master pages.
  // Named styles such as list styles go in the second parameter and land in office:styles.
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles") +
         kNamespaces + "><office:styles>" + styles + "</office:styles><office:master-styles>" + masterStyles +
         "</office:master-styles></office:document-styles>";
}

// Copies the characters byte for byte, so UTF-8 text in the XML reaches the reader unchanged.
inline std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Builds a zip package from the body. `body` must already carry its office:text,
// office:spreadsheet or office:presentation element, because only office:body is added around it.
// The mimetype member is the text type even when `name` ends in .ods or .odp.
inline InputFile Package(const std::string& body, const std::string& masterStyles = "",
                         const char* name = "test.odt", const std::string& automaticStyles = "",
                         const std::string& styles = "") {
  std::vector<testsupport::ZipMember> members{
      {"mimetype", "application/vnd.oasis.opendocument.text", false},
      {"content.xml", Content(body, automaticStyles)}};
  // styles.xml is added only when master pages or named styles are given. With both empty the
  // package holds just mimetype and content.xml.
  if (!masterStyles.empty() || !styles.empty()) members.emplace_back("styles.xml", Styles(masterStyles, styles));
  return InputFile::FromBytes(name, Bytes(testsupport::BuildZip(members)));
}

// Unlike Package, nothing but office:document is put around `inner`. Callers write office:body,
// and office:master-styles when they need it, themselves.
inline InputFile Flat(const std::string& inner, const char* name = "test.fodt") {
  return InputFile::FromBytes(
      name, Bytes(std::string("<?xml version=\"1.0\"?><office:document") + kNamespaces + ">" +
                  inner + "</office:document>"));
}

// Paragraph-level markup only becomes a text document once it sits inside office:text.
// Presentations skip this and pass office:presentation directly.
inline std::string TextBody(const std::string& paragraphs) {
  return "<office:text>" + paragraphs + "</office:text>";
}

inline std::string SheetBody(const std::string& tables) {
  return "<office:spreadsheet>" + tables + "</office:spreadsheet>";
}

}  // namespace scrivo::odftest
