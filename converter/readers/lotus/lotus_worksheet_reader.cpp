#include "converter/readers/lotus/lotus_worksheet_reader.h"

#include <cstdio>

#include "converter/core/limits.h"
#include "converter/readers/lotus/lotus_number_format.h"
#include "platform/bytes/byte_reader.h"

namespace scrivo {
namespace {

enum RecordType : std::uint16_t {
  kEndOfFile = 1,
  kInteger = 13,
  kNumber = 14,
  kLabel = 15,
  kFormula = 16,
  kSheetLabel = 22,  // the label of the three-dimensional worksheet files
};

using platform::ByteSpan;

// A label's text: up to its NUL or the end of its record, without the
// left-align (') or centre (^) prefix; other prefixes stay part of the text.
std::string_view LabelText(ByteSpan text) {
  std::string_view s(reinterpret_cast<const char*>(text.data()), text.size());
  s = s.substr(0, s.find('\0'));
  if (!s.empty() && (s.front() == '\'' || s.front() == '^')) s.remove_prefix(1);
  return s;
}

}  // namespace

std::size_t LotusWorksheetReader::CellPosition(std::string& out, int row, int column) {
  const std::size_t before = out.size();
  const bool first = currentRow_ < 0;
  char label[32];
  if (cellPerLine_) {
    if (!first) out += "\r\n";
    if (cellLabels_) {
      std::snprintf(label, sizeof label, "[R%dC%d]", row + 1, column + 1);
      out += label;
    }
  } else {
    if (row != currentRow_) {
      if (!first) out += "\r\n";
      if (cellLabels_) {
        std::snprintf(label, sizeof label, "[R%d]", row + 1);
        out += label;
      }
      currentRow_ = row;
      currentColumn_ = 0;
    }
    if (column > currentColumn_) out.append(static_cast<std::size_t>(column - currentColumn_), '\t');
  }
  currentRow_ = row;
  currentColumn_ = column;
  return out.size() - before;
}

ExtractedText LotusWorksheetReader::Read(const InputFile& file, int cellLabels, int cellPerLine,
                                         int includeNumbers) {
  cellLabels_ = cellLabels;
  cellPerLine_ = cellPerLine;
  currentRow_ = -1;
  currentColumn_ = -1;
  const ByteSpan data = file.Bytes();
  std::string out;
  std::size_t p = 0;
  while (data.size() - p >= 4 && out.size() < limits::kMaxTextBytes) {
    const std::uint16_t type = *platform::U16le(data, p);
    const std::uint16_t length = *platform::U16le(data, p + 2);
    const auto body = platform::Slice(data, p + 4, length);
    if (!body || type == kEndOfFile) break;  // a record cut short ends the file too
    p += 4 + length;

    platform::ByteReader r(*body);
    switch (type) {
      case kInteger:
      case kNumber:
      case kFormula: {
        const std::uint8_t format = r.u8();
        const int column = r.u16le();
        const int row = r.u16le();
        const double value = type == kInteger ? static_cast<std::int16_t>(r.u16le()) : r.f64le();
        if (!r.ok() || !includeNumbers) break;
        CellPosition(out, row, column);
        out += FormatNumber(format, value);
        break;
      }
      case kLabel: {
        r.skip(1);  // format byte
        const int column = r.u16le();
        const int row = r.u16le();
        if (!r.ok()) break;
        CellPosition(out, row, column);
        out += LabelText(r.bytes(r.remaining()));
        break;
      }
      case kSheetLabel: {
        const int row = r.u16le();
        r.skip(1);  // sheet
        const int column = r.u8();
        if (!r.ok()) break;
        CellPosition(out, row, column);
        out += LabelText(r.bytes(r.remaining()));
        break;
      }
      default:
        break;
    }
  }
  if (out.size() > limits::kMaxTextBytes) out.resize(limits::kMaxTextBytes);
  return out;
}

}  // namespace scrivo
