/*
 * Turns spreadsheet XML events into text through a set of position flags. skipDepth_ swallows
 * whole subtrees; inTable_, inCell_, inParagraph_ and annotationDepth_ say where the reader is.
 * Each cell with text is kept in rowCells_ with its column and repeat count, and the row is
 * written only when it ends, once per repeated row, through the CellWriter. Comments gathered over
 * a table follow its rows. held_ counts the bytes read into paragraphs and comments since the last
 * row end.
 */
#include "converter/readers/odf/sheet_writer.h"

#include <algorithm>
#include <charconv>

#include "converter/readers/odf/odf_names.h"

namespace scrivo::odf {
namespace {

using platform::xml::XmlAttributes;
using platform::xml::XmlName;

bool Is(const XmlName& name, std::string_view ns, std::string_view local) {
  return name.ns == ns && name.local == local;
}

// A repeat count: at least 1, and no more than `most`.
std::int64_t Repeat(const XmlAttributes& attributes, std::string_view local, std::int64_t most) {
  const auto text = attributes.Get(ns::kTable, local);
  if (!text) return 1;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  // A count too large for 64 bits is taken as the maximum, while "0" or text that is no number
  // counts once. For example "99999999999999999999" gives `most` and "abc" gives 1.
  if (error == std::errc::result_out_of_range) return most;
  if (error != std::errc() || value == 0) return 1;
  return static_cast<std::int64_t>(std::min<std::uint64_t>(value, static_cast<std::uint64_t>(most)));
}

// The value a cell without paragraphs shows: its typed value, as written.
std::string ValueText(const XmlAttributes& attributes, std::string_view type) {
  std::string_view attribute = "value";
  // Any other type, such as float or currency, reads office:value.
  if (type == "string") attribute = "string-value";
  if (type == "date") attribute = "date-value";
  if (type == "time") attribute = "time-value";
  if (type == "boolean") attribute = "boolean-value";
  return std::string(attributes.Get(ns::kOffice, attribute).value_or(""));
}

}  // namespace

void SheetWriter::StartElement(const XmlName& name, const XmlAttributes& attributes) {
  // Inside a skipped subtree only the depth is tracked, so nothing in it reaches the cell or table
  // state.
  if (skipDepth_ > 0) {
    ++skipDepth_;
    return;
  }
  if (Is(name, ns::kOffice, "spreadsheet")) {
    Write("\r\n");  // where the Excel reader ends the workbook globals
    return;
  }
  // Before a table opens, every element except table:table is ignored.
  if (!inTable_) {
    if (Is(name, ns::kTable, "table")) {
      inTable_ = true;
      row_ = 0;
      // Row numbering and the CellWriter start again for each table.
      cells_.Restart();
      annotations_.clear();
      Write("[");
      Write(attributes.Get(ns::kTable, "name").value_or(""));
      Write("]\r\n");
    }
    return;
  }
  // Text elements raise annotationDepth_, so its matching end is found when it returns to 0.
  // Feeding a blank through Characters only sets a pending space, so the first paragraph adds no
  // leading blank and empty ones add nothing.
  if (annotationDepth_ > 0) {
    // The author and date of a comment are not its text.
    if (name.ns != ns::kText) {
      skipDepth_ = 1;
      return;
    }
    ++annotationDepth_;
    if (name.local == "p") Count(annotation_, [](ParagraphText& p) { p.Characters(" "); });  // paragraphs joined by a blank
    return;
  }
  if (name.ns == ns::kTable) {
    if (name.local == "table") {
      skipDepth_ = 1;  // a table inside a cell
    } else if (name.local == "table-row") {
      // The repeat is bounded by kMaxRows, so a huge number-rows-repeated costs one stored count.
      rowRepeat_ = Repeat(attributes, "number-rows-repeated", kMaxRows);
      column_ = 0;
      rowCells_.clear();
    } else if (name.local == "table-cell" || name.local == "covered-table-cell") {
      StartCell(attributes);
    } else if (name.local == "shapes") {
      skipDepth_ = 1;  // drawings over the sheet
    }
    return;
  }
  // Text elements that are not inside a cell are ignored.
  if (!inCell_) return;
  if (Is(name, ns::kOffice, "annotation")) {
    annotationDepth_ = 1;
    annotation_ = ParagraphText();
    return;
  }
  if (name.ns != ns::kText) return;
  if (name.local == "p" || name.local == "h") {
    // Set even when the paragraph turns out empty, so an empty paragraph suppresses the value
    // attribute and leaves the cell empty.
    cellHasParagraph_ = true;
    inParagraph_ = true;
    paragraph_ = ParagraphText();
  } else if (name.local == "s") {
    const std::size_t count = SpaceCount(attributes.Get(ns::kText, "c"));
    Count(paragraph_, [count](ParagraphText& p) { p.Spaces(count); });
  } else if (name.local == "tab") {
    Count(paragraph_, [](ParagraphText& p) { p.Literal("\t"); });
  } else if (name.local == "line-break") {
    // A cell's text is one line, so a line break becomes a blank.
    Count(paragraph_, [](ParagraphText& p) { p.Literal(" "); });
  } else if (name.local == "note-citation" || name.local == "ruby-text" || name.local == "page-number" ||
             name.local == "page-count") {
    skipDepth_ = 1;
  }
}

void SheetWriter::StartCell(const XmlAttributes& attributes) {
  inCell_ = true;
  cellHasParagraph_ = false;
  const std::string_view type = attributes.Get(ns::kOffice, "value-type").value_or("");
  const bool formula = attributes.Get(ns::kTable, "formula").has_value();
  // A cell counts as numeric when it has a formula or any value-type other than string; a cell
  // without value-type is text. Covered cells take the same path and advance the column the same
  // way.
  cell_ = Cell{column_, Repeat(attributes, "number-columns-repeated", kMaxColumns),
               formula || (!type.empty() && type != "string"), {}};
  fallback_ = ValueText(attributes, type);
}

void SheetWriter::EndElement(const XmlName& name) {
  if (skipDepth_ > 0) {
    --skipDepth_;
    return;
  }
  if (!inTable_) return;
  if (annotationDepth_ > 0) {
    // Comments with no text are dropped; the rest wait in annotations_ until the table ends.
    if (--annotationDepth_ == 0 && !annotation_.Text().empty()) annotations_.push_back(annotation_.Take());
    return;
  }
  if (name.ns == ns::kTable) {
    if (name.local == "table") {
      EndTable();
    } else if (name.local == "table-row") {
      EndRow();
    } else if (name.local == "table-cell" || name.local == "covered-table-cell") {
      EndCell();
    }
    return;
  }
  // Each paragraph of a cell is appended with one blank between them; empty paragraphs add no
  // blank.
  if (inParagraph_ && name.ns == ns::kText && (name.local == "p" || name.local == "h")) {
    inParagraph_ = false;
    const std::string text = paragraph_.Take();
    if (!text.empty()) {
      if (!cell_.text.empty()) cell_.text += ' ';
      cell_.text += text;
    }
  }
}

template <typename Read>
void SheetWriter::Count(ParagraphText& paragraph, Read&& read) {
  const std::size_t before = paragraph.Size();
  read(paragraph);
  // The size difference is what the call actually added after white-space collapsing, not the raw
  // event length.
  held_ += paragraph.Size() - before;
}

void SheetWriter::Characters(std::string_view text) {
  if (skipDepth_ > 0 || !inTable_) return;
  if (annotationDepth_ > 0) {
    Count(annotation_, [text](ParagraphText& p) { p.Characters(text); });
    return;
  }
  if (inParagraph_) Count(paragraph_, [text](ParagraphText& p) { p.Characters(text); });
}

void SheetWriter::EndCell() {
  inCell_ = false;
  // Only cells with no paragraph at all show their typed value.
  if (!cellHasParagraph_) cell_.text = std::move(fallback_);
  const std::int64_t repeat = cell_.repeat;
  // Empty cells and cells starting at or past kMaxColumns are not kept, but the column still
  // advances. For example, column 16380 with repeat 10 moves column_ to 16384, the bound.
  if (!cell_.text.empty() && cell_.column < kMaxColumns) rowCells_.push_back(std::move(cell_));
  column_ = std::min(column_ + repeat, kMaxColumns);
}

void SheetWriter::EndRow() {
  held_ = 0;
  if (rowCells_.empty()) {
    // A row with no text advances row_ by its whole repeat in one step, so a million empty rows
    // cost nothing.
    row_ = std::min(row_ + rowRepeat_, kMaxRows);
    return;
  }
  // Stops at kMaxRows or once the sink is full. row_ advances once per written copy.
  for (std::int64_t r = 0; r < rowRepeat_ && row_ < kMaxRows && !sink_.Full(); ++r, ++row_) {
    for (const Cell& cell : rowCells_) {
      // A numeric cell is skipped without shifting the others, since each copy is placed by its
      // own column.
      if (cell.numeric && !includeNumbers_) continue;
      const std::int64_t end = std::min(cell.column + cell.repeat, kMaxColumns);
      for (std::int64_t c = cell.column; c < end && !sink_.Full(); ++c) {
        // The CellWriter is told each copy's row and column before its text is written.
        cells_.BeforeCell(row_, c);
        Write(cell.text);
      }
    }
  }
  rowCells_.clear();
}

void SheetWriter::EndTable() {
  inTable_ = false;
  // Each comment of the table goes on its own line after the rows, before the table's closing line
  // break.
  for (const std::string& note : annotations_) {
    Write("\r\n");
    Write(note);
  }
  annotations_.clear();
  Write("\r\n");
}

}  // namespace scrivo::odf
