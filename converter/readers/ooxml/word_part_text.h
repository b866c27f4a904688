// The text of one WordprocessingML part (the document body, the footnotes,
// endnotes, a header or a footer): paragraphs as CR LF lines (list items
// after their number or bullet), the cells of a
// table separated by tabs with one row per line (paragraphs inside a cell
// joined by a blank, nested tables flattened into their cell), text boxes
// after the paragraph that anchors them, field results but never field
// instructions, hyperlink and content-control text, ruby as base (reading),
// insertions kept and deletions (and text moved away) left out, hidden text
// (w:vanish) left out, a hidden or deleted paragraph mark joining its
// paragraph to the next, symbol characters (w:sym, and runs in the Symbol
// font) as Unicode where Symbol has them, separator notes left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "converter/core/text_sink.h"
#include "converter/readers/ooxml/list_numbering.h"
#include "converter/readers/ooxml/part_text.h"
#include "platform/xml/xml_parser.h"

namespace scrivo::ooxml {

class WordPartText : public platform::xml::XmlHandler {
 public:
  // `lists` and `styles` give list paragraphs their labels (both may be null).
  WordPartText(TextSink& out, ListNumbering* lists, const StyleNumbering* styles)
      : out_(out), lists_(lists), styles_(styles) {}

  void StartElement(const platform::xml::XmlName& name,
                    const platform::xml::XmlAttributes& attributes) override;
  void EndElement(const platform::xml::XmlName& name) override;
  void Characters(std::string_view text) override;
  void StartNamespace(std::string_view prefix, std::string_view uri) override { mc_.StartNamespace(prefix, uri); }
  void EndNamespace(std::string_view prefix) override { mc_.EndNamespace(prefix); }

 private:
  // One level of text: the part itself (frames_[0], written to out_), or a
  // text box inside it (gathered, then placed after its anchor).
  struct Frame {
    std::string text;
    int tableDepth = 0;
    bool rowHasCell = false;
    bool cellHasText = false;
    bool pendingBlank = false;  // a paragraph ended inside a cell
    std::string boxes;          // text boxes waiting for their anchor's end
  };

  Frame& Top() { return frames_.back(); }
  void Emit(std::string_view text);
  void Write(std::string_view text);
  // Ends a line of the top frame, then places the text boxes it anchors.
  void EndLine();
  bool Hidden() const { return skipping_ > 0 || instructionFields_ > 0; }

  void StartList();

  TextSink& out_;
  ListNumbering* lists_;
  const StyleNumbering* styles_;
  // The list a paragraph's properties name (directly or by its style).
  long numId_ = -1;
  int level_ = 0;
  std::string style_;
  int propertyChanges_ = 0;  // inside w:pPrChange: earlier properties, not in force
  std::vector<Frame> frames_ = std::vector<Frame>(1);
  int skipping_ = 0;  // open elements whose content is left out
  bool inText_ = false;
  // Complex fields, innermost last: in their instruction, showing their
  // result, or hiding it (a page number means nothing in plain text).
  enum class Field : std::uint8_t { kInstruction, kResult, kHiddenResult };
  std::vector<Field> fields_;
  int instructionFields_ = 0;  // fields not showing their result
  std::string instruction_;    // the start of the innermost instruction
  bool inInstruction_ = false;
  std::vector<bool> simpleFields_;  // open w:fldSimple: whether each hides its result
  bool afterNoteMark_ = false;      // the blank after a note's number is dropped
  MarkupCompatibility mc_;
  // Which run properties are being read: none, a run's, or its paragraph
  // mark's (w:pPr/w:rPr); those inside w:rPrChange are earlier ones.
  enum class Properties : std::uint8_t { kNone, kRun, kMark };
  Properties properties_ = Properties::kNone;
  bool inParagraphProperties_ = false;
  int runPropertyChanges_ = 0;
  bool runHidden_ = false;   // the run is hidden text (w:vanish)
  bool runSymbol_ = false;   // the run is set in the Symbol font
  bool markHidden_ = false;  // the paragraph mark is hidden or deleted
  int readingDepth_ = 0;            // inside w:rt, the reading of a ruby
  std::string reading_;             // held until the ruby's base has been written
};

}  // namespace scrivo::ooxml
