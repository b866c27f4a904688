// The one place a reader's text goes: line breaks, the cell separators of
// worksheets and tables, and the document's text limit, cut on a character
// boundary (UTF-8 or Shift_JIS) with the cut remembered, so the result says
// it is partial.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "converter/core/limits.h"
#include "converter/core/read_result.h"

namespace scrivo {

class TextSink {
 public:
  // `encoding`: kUtf8 or kShiftJis (what the reader writes); kAsAsked is a
  // row's setting, never a sink's.
  explicit TextSink(TextEncoding encoding = TextEncoding::kUtf8, std::size_t limit = limits::kMaxTextBytes)
      : encoding_(encoding), limit_(limit) {}

  // Appends as much as the limit leaves room for, ending before a character,
  // never inside one. Text passed in must start on a character boundary.
  void Append(std::string_view text);
  // Append for a text the caller gives away: one that fits into an empty
  // sink is taken over as it is, so a reader's buffer becomes the result
  // without a copy.
  void Adopt(std::string&& text);
  void Append(std::size_t count, char c);
  void LineBreak() { Append("\r\n"); }
  // A line break unless the text is empty or already ends with one.
  void EndLine();

  // True once the limit cut something off: further writes are dropped.
  bool Full() const { return cut_; }
  // Room left before the limit.
  std::size_t Room() const { return limit_ - text_.size(); }
  bool Empty() const { return text_.empty(); }
  std::size_t Size() const { return text_.size(); }
  char Last() const { return text_.empty() ? '\0' : text_.back(); }
  std::string_view View() const { return text_; }
  TextEncoding Encoding() const { return encoding_; }
  // For readers that rewrite what they wrote (dropping a trailing break);
  // the limit still holds for what follows.
  std::string& Str() { return text_; }

  // The text read; marks the result partial when the limit cut it.
  ReadResult Finish(ReadResult result = {});
  std::string Take() { return std::move(text_); }

 private:
  // The longest prefix of `text` of at most `room` bytes that ends on a
  // character boundary.
  std::size_t BoundaryAtOrBefore(std::string_view text, std::size_t room) const;

  TextEncoding encoding_;
  std::size_t limit_;
  std::string text_;
  bool cut_ = false;
};

// The reason a text cut at the limit carries.
std::string TextLimitReason(std::size_t limit = limits::kMaxTextBytes);

// How worksheet and table cells are laid out, as the spreadsheet options ask:
// a line per row (none for an empty row), a tab per column passed (empty
// cells keep theirs, a cell out of column order gets none), or a line per
// cell; "[R<row>]" before each row or "[R<row>C<column>]" before each cell
// with labels. Rows and columns count from 0.
struct CellLayout {
  bool labels = false;
  bool perLine = false;
};

class CellWriter {
 public:
  CellWriter(TextSink& sink, CellLayout layout) : sink_(sink), layout_(layout) {}
  // Writes what goes before the cell at (row, column).
  void BeforeCell(std::int64_t row, std::int64_t column);
  // A new sheet or table: its first cell starts without a break.
  void Restart() { lastRow_ = lastColumn_ = -1; }
  bool Started() const { return lastRow_ != -1 || lastColumn_ != -1; }
  const CellLayout& Layout() const { return layout_; }

 private:
  TextSink& sink_;
  CellLayout layout_;
  std::int64_t lastRow_ = -1;
  std::int64_t lastColumn_ = -1;
};

}  // namespace scrivo
