// Spreadsheet tables (office:spreadsheet) as text, laid out as the Excel
// reader lays out a workbook: a line break for the workbook, then every
// table (hidden ones too) under "[name]", one line per row with its cells
// separated by tabs (or one cell per line), its cell comments after the rows
// and a line break at its end. A cell shows the text the document displays
// for it (its paragraphs), so numbers and dates appear as formatted there.
// Repeated rows and columns are bounded: empty repeats cost nothing, and no
// row or column past the largest sheet an office suite makes is written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "converter/core/convert_options.h"
#include "converter/core/text_sink.h"
#include "converter/readers/odf/paragraph_text.h"
#include "platform/xml/xml_parser.h"

namespace scrivo::odf {

class SheetWriter {
 public:
  static constexpr std::int64_t kMaxRows = std::int64_t{1} << 20;
  static constexpr std::int64_t kMaxColumns = std::int64_t{1} << 14;

  // Cells go to `sink` as the options lay them out (CellWriter).
  SheetWriter(const SheetOptions& options, TextSink& sink)
      : includeNumbers_(options.includeNumbers), sink_(sink), cells_(sink, options.cells) {}

  // Events inside office:spreadsheet (the element itself included).
  void StartElement(const platform::xml::XmlName& name, const platform::xml::XmlAttributes& attributes);
  void EndElement(const platform::xml::XmlName& name);
  void Characters(std::string_view text);

  // Bytes of the row being read, not yet written.
  std::size_t Held() const { return held_; }

 private:
  struct Cell {
    std::int64_t column;
    std::int64_t repeat;
    bool numeric;
    std::string text;
  };

  void StartCell(const platform::xml::XmlAttributes& attributes);
  void EndCell();
  void EndRow();
  void EndTable();
  void Write(std::string_view text) { sink_.Append(text); }
  // Runs `read` on a paragraph, counting what it adds.
  template <typename Read>
  void Count(ParagraphText& paragraph, Read&& read);

  bool includeNumbers_;
  TextSink& sink_;
  CellWriter cells_;
  std::size_t held_ = 0;

  int skipDepth_ = 0;
  bool inTable_ = false;
  bool inCell_ = false;
  int annotationDepth_ = 0;  // inside office:annotation
  bool inParagraph_ = false;

  std::int64_t row_ = 0;
  std::int64_t rowRepeat_ = 1;
  std::int64_t column_ = 0;
  std::vector<Cell> rowCells_;  // the cells of the current row that have text
  Cell cell_{};
  std::string fallback_;  // the cell's value attribute, for cells without paragraphs
  bool cellHasParagraph_ = false;
  ParagraphText paragraph_;
  ParagraphText annotation_;
  std::vector<std::string> annotations_;
};

}  // namespace scrivo::odf
