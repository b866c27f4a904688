// The text of one XHTML chapter as lines: block elements (paragraphs,
// headings, list items, table rows, divisions) end a line, <br> breaks one,
// table cells are separated by tabs; runs of white space are one blank
// except in <pre>; the head, scripts, styles and ruby readings are left out;
// named entities are decoded. Appends to the book's text up to its budget.
#pragma once

#include <cstddef>
#include <string>

#include "platform/xml/xml_parser.h"

namespace scrivo::epub {

class ChapterText : public platform::xml::XmlHandler {
 public:
  // `out` gathers the lines of every chapter; it never grows past `maxBytes`.
  ChapterText(std::string& out, std::size_t maxBytes) : out_(out), maxBytes_(maxBytes) {}

  void StartElement(const platform::xml::XmlName& name,
                    const platform::xml::XmlAttributes& attributes) override;
  void EndElement(const platform::xml::XmlName& name) override;
  void Characters(std::string_view text) override;
  void SkippedEntity(std::string_view name) override;

  // Ends the chapter: its last line, and what a broken chapter left open.
  void Finish();
  bool Full() const { return full_; }

 private:
  void EndLine(bool evenEmpty);
  void Literal(std::string_view text);
  void Append(std::string_view text);

  std::string& out_;
  std::size_t maxBytes_;
  std::string line_;
  bool pendingSpace_ = false;
  int skipDepth_ = 0;
  int preDepth_ = 0;
  int cellsInRow_ = 0;
  int cellDepth_ = 0;  // inside td or th
  bool full_ = false;
};

}  // namespace scrivo::epub
