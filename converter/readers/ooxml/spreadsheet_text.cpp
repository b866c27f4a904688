/*
 * Streams the cells and comments of each worksheet of a workbook into one TextSink.
 * SpreadsheetText first reads the workbook, styles and shared strings. For each sheet it then
 * writes a "[name]" header, runs SheetHandler over the worksheet part and CommentsHandler over its
 * comments part. SheetHandler follows the current row and cell through the XML events and buffers
 * one cell's value. At the cell's end it writes that value through CellWriter, using the shared
 * strings or CellFormats. Only per-cell state is held, so memory is bounded by the value cap
 * rather than by the number of rows.
 */
#include "converter/readers/ooxml/spreadsheet_text.h"

#include <charconv>
#include <cstdint>

#include "converter/core/text_sink.h"
#include "converter/readers/ooxml/spreadsheet_parts.h"
#include "converter/spreadsheet/number_format.h"

namespace scrivo::ooxml {
namespace {

using platform::xml::XmlAttributes;
using platform::xml::XmlHandler;
using platform::xml::XmlName;

// The last column a spreadsheet has (XFD); a reference beyond it is ignored.
constexpr std::int64_t kMaxColumn = 16383;
constexpr std::int64_t kMaxRow = std::int64_t{1} << 40;
// This caps the text buffered from one cell's v element.
constexpr std::size_t kMaxValueBytes = std::size_t{1} << 20;

struct CellRef {
  // -1 in either field means that part of the reference was missing or out of range.
  std::int64_t row = -1;
  std::int64_t column = -1;
};

// "B12" -> row 11, column 1; -1 for the parts that are missing or out of range.
CellRef ParseRef(std::string_view ref) {
  // For example, "XFE1" sums to a column of 16385; 16384 is past kMaxColumn, so the result is
  // column -1 and row 0. "$A1" fails at the '$' and gives -1 for both.
  CellRef out;
  std::size_t i = 0;
  std::int64_t column = 0;
  // The bound stops the accumulation before it can overflow. In "AAAAA1" the loop stops after four
  // letters, and the leftover "A1" then fails from_chars, so the row is also -1.
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && column <= kMaxColumn + 1) {
    column = column * 26 + (ref[i] - 'A' + 1);
    ++i;
  }
  if (i > 0 && column - 1 <= kMaxColumn) out.column = column - 1;
  std::int64_t row = 0;
  const auto [p, ec] = std::from_chars(ref.data() + i, ref.data() + ref.size(), row);
  if (ec == std::errc() && p == ref.data() + ref.size() && row >= 1 && row <= kMaxRow)
    out.row = row - 1;
  return out;
}

class SheetHandler : public XmlHandler {
 public:
  SheetHandler(TextSink& out, const SheetOptions& options, CellFormats& formats,
               const SharedStrings& strings, bool date1904)
      : out_(out), cells_(out, options.cells), options_(options), formats_(formats), strings_(strings),
        date1904_(date1904) {}

  void StartElement(const XmlName& name, const XmlAttributes& a) override {
    const std::string_view l = name.local;
    if (inInline_) {
      // Inside an is element every element goes to item_, including its r and t children, until
      // the is closes.
      item_.Start(l);
    } else if (l == "row") {
      const std::int64_t r = ParseRef(a.Get("r").value_or("")).row;
      // A row without a usable r continues from the previous row, and the first such row becomes 0
      // because row_ starts at -1.
      row_ = r >= 0 ? r : row_ + 1;
      // Cells without a reference count from column A again in each row.
      nextColumn_ = 0;
    } else if (l == "c") {
      // One pass over the attributes: this runs for every cell.
      std::string_view ref, type = "n", style;
      // Only single-letter local names matter here, so longer attributes such as "cm" are dropped
      // by the size check.
      a.ForEach([&](const XmlName& attribute, std::string_view value) {
        if (attribute.local.size() != 1) return;
        switch (attribute.local[0]) {
          case 'r':
            ref = value;
            break;
          case 't':
            type = value;
            break;
          case 's':
            style = value;
            break;
          default:
            break;
        }
      });
      const CellRef at = ParseRef(ref);
      // A reference without a row takes the enclosing row's number, or 0 before any row.
      cellRow_ = at.row >= 0 ? at.row : std::max<std::int64_t>(row_, 0);
      cellColumn_ = at.column >= 0 ? at.column : nextColumn_;
      // The clamp keeps a run of cells without references on the last column instead of moving
      // past XFD.
      nextColumn_ = std::min(cellColumn_ + 1, kMaxColumn);
      type_ = type;
      style_ = 0;
      // style_ stays 0 when s is absent or unparsable.
      std::from_chars(style.data(), style.data() + style.size(), style_);
      value_.clear();
      // A cell with neither v nor is (a styled empty cell) writes nothing at its end.
      hasValue_ = false;
      inCell_ = true;
    } else if (inCell_ && l == "v") {
      inValue_ = true;
    } else if (inCell_ && l == "is") {
      inInline_ = true;
    }
  }

  void EndElement(const XmlName& name) override {
    const std::string_view l = name.local;
    if (inInline_) {
      if (l == "is") {
        inInline_ = false;
        value_ = item_.Take();
        hasValue_ = true;
      } else {
        item_.End(l);
      }
    } else if (l == "v" && inValue_) {
      inValue_ = false;
      // An empty <v></v> still counts as a value.
      hasValue_ = true;
    } else if (l == "c" && inCell_) {
      inCell_ = false;
      if (hasValue_) WriteCell();
    }
  }

  void Characters(std::string_view text) override {
    if (inInline_) {
      item_.Characters(text);
    } else if (inValue_ && value_.size() < kMaxValueBytes) {
      value_.append(text.substr(0, kMaxValueBytes - value_.size()));
    }
  }

 private:
  void WriteCell() {
    // Separator runs only for cells that produce output. An out-of-range shared-string index still
    // places the cell, but with no text.
    if (type_ == "s") {
      // When the table is listed after the sheets, shared-string cells are left out of the sheet
      // text.
      if (options_.listSharedStrings) return;
      std::size_t index = 0;
      const auto [p, ec] = std::from_chars(value_.data(), value_.data() + value_.size(), index);
      Separator();
      if (ec == std::errc() && index < strings_.Count()) out_.Append(strings_.At(index));
    } else if (type_ == "inlineStr") {
      Separator();
      out_.Append(value_);
    } else if (!options_.includeNumbers) {
      return;
    } else if (type_ == "b") {
      Separator();
      out_.Append(value_ == "1" || value_ == "true" ? "TRUE" : "FALSE");
    } else if (type_ == "str" || type_ == "e" || type_ == "d") {
      Separator();
      out_.Append(value_);
    } else {
      Separator();
      double number = 0;
      // Text that parses as a number is shown through the cell's style; anything else is written
      // raw.
      const auto [p, ec] = std::from_chars(value_.data(), value_.data() + value_.size(), number);
      if (ec == std::errc()) {
        out_.Append(formats_.Format(style_, number, date1904_, options_.generalDecimals));
      } else {
        out_.Append(value_);
      }
    }
  }

  void Separator() { cells_.BeforeCell(cellRow_, cellColumn_); }

  TextSink& out_;
  CellWriter cells_;
  const SheetOptions& options_;
  CellFormats& formats_;
  const SharedStrings& strings_;
  bool date1904_;

  std::int64_t row_ = -1;
  std::int64_t nextColumn_ = 0;
  std::int64_t cellRow_ = 0;
  std::int64_t cellColumn_ = 0;
  std::string type_;
  std::size_t style_ = 0;
  std::string value_;
  bool hasValue_ = false;
  bool inCell_ = false;
  bool inValue_ = false;
  bool inInline_ = false;
  StringItemText item_;
};

// The text of a sheet's comments, each after a line break, as the Excel
// reader gives the text of a workbook's note boxes.
class CommentsHandler : public XmlHandler {
 public:
  explicit CommentsHandler(TextSink& out) : out_(out) {}
  void StartElement(const XmlName& name, const XmlAttributes&) override {
    if (name.local == "text") {
      inText_ = true;
    } else if (inText_) {
      item_.Start(name.local);
    }
  }
  void EndElement(const XmlName& name) override {
    if (name.local == "text" && inText_) {
      inText_ = false;
      out_.Append("\r\n");
      out_.Append(item_.Take());
    } else if (inText_) {
      item_.End(name.local);
    }
  }
  void Characters(std::string_view text) override {
    if (inText_) item_.Characters(text);
  }

 private:
  TextSink& out_;
  StringItemText item_;
  bool inText_ = false;
};

}  // namespace

// The result fails only when the workbook part broke off before any sheet was listed; otherwise
// the sheets read so far are used.
ReadResult SpreadsheetText(OpcPackage& package, const SheetOptions& options) {
  const std::string main = package.MainPart();
  std::string error;
  const Workbook book = ReadWorkbook(package, main, &error);
  if (!error.empty() && book.sheets.empty()) return ReadResult::Failure(error);
  ReadResult result;
  if (!error.empty()) result.MarkPartial(error + "; the sheets listed before the fault were read");
  result.metadata.sheets = static_cast<std::int64_t>(book.sheets.size());
  CellFormats formats;
  SharedStrings strings;
  if (const auto styles = package.FindRelationship(main, "/styles"))
    formats.Load(package, styles->target);
  if (const auto shared = package.FindRelationship(main, "/sharedStrings"))
    strings.Load(package, shared->target);

  SheetOptions effective = options;
  // Cell labels are turned off whenever the shared-string list is requested.
  effective.cells.labels = options.cells.labels && !options.listSharedStrings;
  TextSink out;
  out.Append("\r\n");  // where the Excel reader ends the workbook globals
  for (const SheetEntry& sheet : book.sheets) {
    // Once the sink is full, no further sheet headers are written.
    if (out.Full()) break;
    out.Append("[" + sheet.name + "]\r\n");
    if (sheet.worksheet && !sheet.part.empty()) {
      SheetHandler handler(out, effective, formats, strings, book.date1904);
      // One error string is reused for every part. Each failing part marks the result partial with
      // its own message, and the loop goes on with the next sheet.
      if (!package.ParsePart(sheet.part, handler, &error)) result.MarkPartial(error);
      if (const auto comments = package.FindRelationship(sheet.part, "/comments")) {
        CommentsHandler notes(out);
        if (!package.ParsePart(comments->target, notes, &error)) result.MarkPartial(error);
      }
    }
    out.Append("\r\n");
  }
  if (options.listSharedStrings) {
    // The list follows the last sheet, one item per line, in table order.
    for (std::size_t i = 0; i < strings.Count() && !out.Full(); ++i) {
      out.Append(strings.At(i));
      out.Append("\r\n");
    }
  }
  return out.Finish(std::move(result));
}

}  // namespace scrivo::ooxml
