/*
 * Checks that the bytes open with a BOF record, then walks the records in order, each a 16-bit
 * little-endian type, a 16-bit body length and the body. The walk stops at the EOF record, at the
 * end of the data or when the text sink is full. Integer, number and formula records give a number
 * cell through FormatNumber, label and sheet-label records give their text, and every other type
 * is skipped. Each cell goes to the CellWriter before its text is appended to the sink, so the
 * sheet options set the layout. A file cut short is partial, or fails when no text came out.
 */
#include "converter/readers/lotus/lotus_worksheet_reader.h"

#include "converter/core/text_sink.h"
#include "converter/readers/lotus/lotus_number_format.h"
#include "platform/bytes/byte_reader.h"

namespace scrivo {
namespace {

enum RecordType : std::uint16_t {
  kBeginningOfFile = 0,
  kEndOfFile = 1,
  kInteger = 13,
  kNumber = 14,
  kLabel = 15,
  kFormula = 16,
  kSheetLabel = 22,  // the label of the three-dimensional worksheet files
};

// BOF bodies: two bytes (release 1 and 2: the version), 26 (release 3 on).
constexpr std::uint16_t kMinBofBytes = 2, kMaxBofBytes = 32;

using platform::ByteSpan;

// A label's text: up to its NUL or the end of its record, without the
// left-align (') or centre (^) prefix; other prefixes stay part of the text.
std::string_view LabelText(ByteSpan text) {
  std::string_view s(reinterpret_cast<const char*>(text.data()), text.size());
  s = s.substr(0, s.find('\0'));
  if (!s.empty() && (s.front() == '\'' || s.front() == '^')) s.remove_prefix(1);
  return s;
}

// The first record must be type 0, its length from 2 to 32, and its whole body present. For
// example, the header bytes 00 00 1A 00 give a length of 26, so the data must hold at least 30
// bytes.
bool StartsWithBof(ByteSpan data) {
  const auto type = platform::U16le(data, 0);
  const auto length = platform::U16le(data, 2);
  return type == kBeginningOfFile && length && *length >= kMinBofBytes && *length <= kMaxBofBytes &&
         data.size() >= 4u + *length;
}

}  // namespace

ReadResult LotusWorksheetReader::Read(const InputFile& file, const SheetOptions& options) const {
  const ByteSpan data = file.Bytes();
  if (!StartsWithBof(data)) return ReadResult::Failure("not a Lotus worksheet: no BOF record");
  TextSink sink(TextEncoding::kShiftJis, maxTextBytes_);
  CellWriter cells(sink, options.cells);
  ReadResult result;
  std::size_t p = 0;
  // A full sink ends the loop without a warning of its own.
  while (!sink.Full()) {
    // Reaching the end exactly between two records means the EOF record is missing.
    if (p == data.size()) {
      result.MarkPartial("truncated: the file ends at byte " + std::to_string(p) + " without its EOF record");
      break;
    }
    const auto type = platform::U16le(data, p);
    const auto length = platform::U16le(data, p + 2);
    // The length is absent when fewer than four header bytes remain, and the slice fails when the
    // body runs past the data; both count as a record cut short.
    const auto body = length ? platform::Slice(data, p + 4, *length) : std::nullopt;
    if (!body) {
      result.MarkPartial("truncated: the file ends at byte " + std::to_string(data.size()) +
                         ", inside the record at byte " + std::to_string(p));
      break;
    }
    // EOF is tested only after its body is known to be present, so an EOF record whose length
    // overruns the data counts as truncation.
    if (*type == kEndOfFile) break;
    // The position moves on before the body is parsed, so a malformed body only loses its own
    // record.
    p += 4 + *length;

    platform::ByteReader r(*body);
    switch (*type) {
      case kInteger:
      case kNumber:
      case kFormula: {
        const std::uint8_t format = r.u8();
        const int column = r.u16le();
        const int row = r.u16le();
        // Integer records hold a signed 16-bit value, and number and formula records hold an
        // 8-byte little-endian double after the cell address.
        const double value = *type == kInteger ? static_cast<std::int16_t>(r.u16le()) : r.f64le();
        // A body too short for its fields drops the cell without a warning; with includeNumbers
        // off the record is still parsed but writes nothing.
        if (!r.ok() || !options.includeNumbers) break;
        cells.BeforeCell(row, column);
        sink.Append(FormatNumber(format, value));
        break;
      }
      case kLabel: {
        r.skip(1);  // format byte
        const int column = r.u16le();
        const int row = r.u16le();
        if (!r.ok()) break;
        cells.BeforeCell(row, column);
        sink.Append(LabelText(r.bytes(r.remaining())));
        break;
      }
      case kSheetLabel: {
        // Sheet labels lay out their address differently: the 16-bit row first, then a sheet byte,
        // then the column as a single byte.
        const int row = r.u16le();
        r.skip(1);  // sheet
        const int column = r.u8();
        if (!r.ok()) break;
        cells.BeforeCell(row, column);
        sink.Append(LabelText(r.bytes(r.remaining())));
        break;
      }
      default:
        break;
    }
  }
  // The partial flag is read now because the next line replaces result with what the sink returns.
  const bool damaged = result.Partial();
  result = sink.Finish(std::move(result));
  // Cut short before any cell: nothing was read.
  if (damaged && result.text.empty()) return ReadResult::Failure(result.warnings.front());
  return result;
}

}  // namespace scrivo
