// The text of one XHTML chapter as lines: block elements (paragraphs,
// headings, list items, table rows, divisions) end a line, <br> breaks one,
// table cells are separated by tabs; runs of white space are one blank
// except in <pre>; the head, scripts and styles are left out; ruby gives
// "base(reading)"; named entities are decoded from the one table of HTML
// names. Writes to the book's text sink.
#pragma once

#include <cstddef>
#include <string>

#include "converter/core/text_sink.h"
#include "platform/xml/xml_parser.h"

namespace scrivo::epub {

class ChapterText : public platform::xml::XmlHandler {
 public:
  explicit ChapterText(TextSink& sink) : sink_(sink), lineStart_(sink.Size()) {}

  void StartElement(const platform::xml::XmlName& name,
                    const platform::xml::XmlAttributes& attributes) override;
  void EndElement(const platform::xml::XmlName& name) override;
  void Characters(std::string_view text) override;
  void SkippedEntity(std::string_view name) override;

  // Ends the chapter: its last line, and what a broken chapter left open.
  void Finish();

 private:
  void EndLine(bool evenEmpty);
  void Literal(std::string_view text);
  bool LineEmpty() const { return sink_.Size() == lineStart_; }

  TextSink& sink_;
  std::size_t lineStart_ = 0;  // where the line being written starts in the sink
  bool pendingSpace_ = false;
  bool afterBracket_ = false;
  int skipDepth_ = 0;
  int preDepth_ = 0;
  int rubyTextDepth_ = 0;  // inside rt
  int cellsInRow_ = 0;
  int cellDepth_ = 0;  // inside td or th
};

}  // namespace scrivo::epub
