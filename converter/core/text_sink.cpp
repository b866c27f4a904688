/*
 * Collects a reader's text in one string up to a byte limit, cutting on a UTF-8 or Shift_JIS
 * character boundary. The write methods check Room() and, once a write overflows, set cut_, after
 * which further writes are dropped and Finish marks the result partial with TextLimitReason.
 * CellWriter writes row breaks, labels and tabs into the same sink before each cell.
 */
#include "converter/core/text_sink.h"

#include "platform/cp932/cp932.h"

namespace scrivo {

std::size_t TextSink::BoundaryAtOrBefore(std::string_view text, std::size_t room) const {
  if (room >= text.size()) return text.size();
  if (encoding_ == TextEncoding::kShiftJis) {
    // Lead bytes are only known from the start: walk whole characters.
    std::size_t at = 0;
    // A trail byte can look like a lead byte, so widths are only known walking from 0; a pair
    // straddling room is left out (room 3, pair at 2..3: returns 2).
    while (at < room) {
      const std::size_t width = platform::cp932::IsLeadByte(static_cast<std::uint8_t>(text[at])) ? 2 : 1;
      if (at + width > room) break;
      at += width;
    }
    return at;
  }
  while (room > 0 && (static_cast<unsigned char>(text[room]) & 0xC0) == 0x80) --room;
  return room;
}

void TextSink::Append(std::string_view text) {
  if (cut_) return;
  const std::size_t room = Room();
  if (text.size() <= room) {
    text_.append(text);
    return;
  }
  text_.append(text.substr(0, BoundaryAtOrBefore(text, room)));
  cut_ = true;
}

void TextSink::Adopt(std::string&& text) {
  // The buffer is taken over only when it alone fits an untouched sink; otherwise it is copied and
  // cut like any Append.
  if (text_.empty() && !cut_ && text.size() <= Room()) {
    text_ = std::move(text);
    return;
  }
  Append(std::string_view(text));
}

void TextSink::Append(std::size_t count, char c) {
  if (cut_) return;
  const std::size_t room = Room();
  text_.append(count <= room ? count : room, c);
  if (count > room) cut_ = true;
}

void TextSink::EndLine() {
  if (!text_.empty() && text_.back() != '\n') LineBreak();
}

ReadResult TextSink::Finish(ReadResult result) {
  result.text = std::move(text_);
  result.encoding = encoding_;
  if (cut_) result.MarkPartial(TextLimitReason(limit_));
  return result;
}

std::string TextLimitReason(std::size_t limit) {
  // 4 << 20 reads "4 MiB"; 1000 reads "1000 bytes".
  const std::size_t mib = limit >> 20;
  return "text limit reached: the text stops at " +
         (mib != 0 && (limit & ((std::size_t{1} << 20) - 1)) == 0 ? std::to_string(mib) + " MiB"
                                                                   : std::to_string(limit) + " bytes");
}

void CellWriter::BeforeCell(std::int64_t row, std::int64_t column) {
  const bool firstCell = !Started();
  if (layout_.perLine) {
    if (!firstCell) sink_.LineBreak();
    if (layout_.labels) {
      sink_.Append("[R" + std::to_string(row + 1) + "C" + std::to_string(column + 1) + "]");
    }
  } else {
    if (row != lastRow_) {
      if (!firstCell) sink_.LineBreak();
      if (layout_.labels) sink_.Append("[R" + std::to_string(row + 1) + "]");
      lastColumn_ = 0;
    }
    // A new row resets lastColumn_ to 0, so column 2 gets two tabs; a column at or before the last
    // gets none.
    if (column > lastColumn_) sink_.Append(static_cast<std::size_t>(column - lastColumn_), '\t');
  }
  lastRow_ = row;
  lastColumn_ = column;
}

}  // namespace scrivo
