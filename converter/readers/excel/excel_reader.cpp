#include "converter/readers/excel/excel_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "converter/core/compound_stream_loader.h"
#include "converter/readers/excel/biff_text.h"
#include "converter/readers/excel/number_formats.h"
#include "converter/readers/excel/shared_strings.h"
#include "platform/bytes/byte_reader.h"
#include "platform/cfb/compound_file.h"

namespace scrivo {
namespace {

using excel::EightBit;
using platform::ByteSpan;

namespace record {
constexpr std::uint16_t kBof2 = 0x0009, kBof3 = 0x0209, kBof4 = 0x0409, kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kFilePass = 0x002F;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kDateMode = 0x0022;
constexpr std::uint16_t kCodePage = 0x0042;
constexpr std::uint16_t kFormat = 0x041E;
constexpr std::uint16_t kFormat2 = 0x001E;  // Excel 2 and 3: no index, the n-th is index n
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kXf2 = 0x0043, kXf3 = 0x0243, kXf4 = 0x0443;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kLabel = 0x0204;
constexpr std::uint16_t kRString = 0x00D6;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kRk = 0x027E;
constexpr std::uint16_t kMulRk = 0x00BD;
constexpr std::uint16_t kFormula = 0x0006, kFormula4 = 0x0406;
constexpr std::uint16_t kString = 0x0207;
constexpr std::uint16_t kBoolErr = 0x0205;
constexpr std::uint16_t kTxo = 0x01B6;
constexpr std::uint16_t kContinue = 0x003C;
}  // namespace record

constexpr std::size_t kRecordHeader = 4;
// BOF substream type of a chart (a chart sheet, or a chart inside a worksheet).
constexpr std::uint16_t kChartSubstream = 0x0020;
// Workbooks nest at most a chart in a sheet; deeper nesting is damage.
constexpr std::size_t kMaxSubstreamDepth = 8;
constexpr std::uint16_t kBiff8Version = 0x0600;
// LABEL and RSTRING texts are at most 255 characters.
constexpr std::uint16_t kMaxLabelChars = 255;
// A row holds at most 256 columns.
constexpr std::size_t kMaxMulRkEntries = 256;

std::string_view ErrorText(std::uint8_t code) {
  switch (code) {
    case 0:
      return "#NULL!";
    case 7:
      return "#DIV/0!";
    case 15:
      return "#VALUE!";
    case 23:
      return "#REF!";
    case 29:
      return "#NAME?";
    case 36:
      return "#NUM!";
    case 42:
      return "#N/A";
    default:
      return {};
  }
}

double RkValue(std::uint32_t rk) {
  double value;
  if (rk & 0x02) {
    value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
  } else {
    const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return (rk & 0x01) ? value * 0.01 : value;
}

std::uint8_t ByteAt(ByteSpan data, std::size_t at) { return at < data.size() ? data[at] : 0; }

// Up to `n` bytes from `at`, fewer when the record ends first.
ByteSpan Clip(ByteSpan data, std::size_t at, std::size_t n) {
  if (at >= data.size()) return {};
  return data.subspan(at, std::min(n, data.size() - at));
}

struct Options {
  bool cellLabels;
  bool cellPerLine;
  bool includeNumbers;
  int generalDecimals;
  bool listSharedStrings;
};

class RecordPass {
 public:
  RecordPass(ByteSpan stream, const Options& options, std::size_t maxTextBytes)
      : stream_(stream), options_(options), maxTextBytes_(maxTextBytes) {}

  std::string Run(std::string& error);

 private:
  // false ends the pass.
  bool Handle(std::uint16_t type, ByteSpan data, std::size_t offset, std::size_t& next);
  // The data of `first` and of the CONTINUE records from `next` on, which are consumed.
  std::vector<ByteSpan> TakeContinues(ByteSpan first, std::size_t& next) const;
  std::vector<ByteSpan> TakeContinues(std::size_t& next) const;

  void OnBof(std::uint16_t type, ByteSpan data, std::size_t offset);
  void OnEof();
  // Cached chart values are not cells of a sheet.
  bool InChart() const { return charts_ > 0; }
  bool IsCell(std::uint16_t type) const;
  void OnBoundSheet(ByteSpan data);
  void OnFormat(ByteSpan data);
  void OnLabel(ByteSpan data, bool rstring);
  void OnFormula(ByteSpan data);
  void OnString(ByteSpan data, std::size_t& next);
  bool OnTxo(ByteSpan data, std::size_t offset, std::size_t& next);
  void OnMulRk(ByteSpan data);
  void WriteNumber(std::uint16_t row, std::uint16_t column, std::uint16_t xf, double value);

  void Separator(std::uint16_t row, std::uint16_t column);
  void Write(std::string_view text);
  bool Full() const { return cut_ || out_.size() >= maxTextBytes_; }

  ByteSpan stream_;
  Options options_;
  std::size_t maxTextBytes_;
  std::string out_;
  bool cut_ = false;  // the text reached its limit
  std::string error_;

  bool biff8_ = true;  // until a BOF says otherwise
  bool biff2_ = false;
  // 8-bit text of Excel 5 and older, by the CODEPAGE record; Shift_JIS until one says otherwise.
  excel::EightBit codePage_ = EightBit::kShiftJis;
  // Open substreams (BOF without its EOF yet): true for a chart.
  std::vector<bool> substreams_;
  int charts_ = 0;
  bool date1904_ = false;
  std::int32_t lastRow_ = -1;
  std::int32_t lastColumn_ = -1;
  // A FORMULA with a string result wrote its cell; the STRING record after it holds the text.
  bool stringResultPending_ = false;
  std::unordered_map<std::uint32_t, std::string> sheetAt_;  // BOF offset -> sheet name
  excel::NumberFormats formats_;
  excel::SharedStrings strings_;
};

std::string RecordPass::Run(std::string& error) {
  std::size_t pos = 0;
  while (pos < stream_.size() && !Full()) {
    const auto type = platform::U16le(stream_, pos);
    const auto length = platform::U16le(stream_, pos + 2);
    if (!type || !length) {
      error_ = "record header cut off at offset " + std::to_string(pos);
      break;
    }
    const auto data = platform::Slice(stream_, pos + kRecordHeader, *length);
    if (!data) {
      error_ = "record at offset " + std::to_string(pos) + " runs past the end of the stream";
      break;
    }
    std::size_t next = pos + kRecordHeader + *length;
    if (!Handle(*type, *data, pos, next)) break;
    pos = next;
  }
  if (options_.listSharedStrings) {
    for (std::size_t i = 0; i < strings_.Count() && !Full(); ++i) {
      Write(strings_.At(i));
      Write("\r\n");
    }
  }
  error = error_;
  return std::move(out_);
}

bool RecordPass::IsCell(std::uint16_t type) const {
  switch (type) {
    case record::kLabelSst:
    case record::kLabel:
    case record::kRString:
    case record::kNumber:
    case record::kRk:
    case record::kMulRk:
    case record::kFormula:
    case record::kFormula4:
    case record::kString:
    case record::kBoolErr:
      return true;
    default:
      return false;
  }
}

bool RecordPass::Handle(std::uint16_t type, ByteSpan data, std::size_t offset, std::size_t& next) {
  platform::ByteReader in(data);
  if (InChart() && IsCell(type)) {
    if (type == record::kString) TakeContinues(data, next);
    return true;
  }
  switch (type) {
    case record::kBof2:
    case record::kBof3:
    case record::kBof4:
    case record::kBof:
      OnBof(type, data, offset);
      return true;
    case record::kEof:
      OnEof();
      return true;
    case record::kCodePage:
      if (const std::uint16_t codePage = in.u16le(); in.ok())
        codePage_ = excel::EightBitForCodePage(codePage);
      return true;
    case record::kFilePass:
      Write("encrypted file.\r\n");
      return false;
    case record::kBoundSheet:
      OnBoundSheet(data);
      return true;
    case record::kDateMode:
      if (in.u16le() == 1 && in.ok()) date1904_ = true;
      return true;
    case record::kFormat:
      OnFormat(data);
      return true;
    case record::kFormat2: {
      std::string code;
      excel::AppendChars(code, Clip(data, 1, ByteAt(data, 0)), false, codePage_);
      formats_.RegisterNext(code);
      return true;
    }
    case record::kXf:
      in.skip(2);
      if (const std::uint16_t format = in.u16le(); in.ok()) formats_.AddXf(format);
      return true;
    case record::kXf3:
    case record::kXf4:
      // Font index, then the format index in one byte.
      if (data.size() >= 2) formats_.AddXf(data[1]);
      return true;
    case record::kXf2:
      if (data.size() >= 3) formats_.AddXf(data[2] & 0x3F);
      return true;
    case record::kSst: {
      const auto segments = TakeContinues(data, next);
      std::string why;
      if (!excel::ReadSharedStrings(segments, strings_, why)) {
        error_ = "shared strings at offset " + std::to_string(offset) + ": " + why;
        return false;
      }
      return true;
    }
    case record::kLabelSst: {
      stringResultPending_ = false;
      if (options_.listSharedStrings) return true;
      const std::uint16_t row = in.u16le(), column = in.u16le();
      in.skip(2);
      const std::uint32_t index = in.u32le();
      if (!in.ok()) return true;
      Separator(row, column);
      if (index < strings_.Count()) Write(strings_.At(index));
      return true;
    }
    case record::kLabel:
    case record::kRString:
      stringResultPending_ = false;
      OnLabel(data, type == record::kRString);
      return true;
    case record::kNumber: {
      stringResultPending_ = false;
      const std::uint16_t row = in.u16le(), column = in.u16le(), xf = in.u16le();
      const double value = in.f64le();
      if (in.ok()) WriteNumber(row, column, xf, value);
      return true;
    }
    case record::kRk: {
      stringResultPending_ = false;
      const std::uint16_t row = in.u16le(), column = in.u16le(), xf = in.u16le();
      const std::uint32_t rk = in.u32le();
      if (in.ok()) WriteNumber(row, column, xf, RkValue(rk));
      return true;
    }
    case record::kMulRk:
      stringResultPending_ = false;
      OnMulRk(data);
      return true;
    case record::kFormula:
    case record::kFormula4:
      stringResultPending_ = false;
      OnFormula(data);
      return true;
    case record::kString:
      OnString(data, next);
      return true;
    case record::kBoolErr: {
      stringResultPending_ = false;
      const std::uint16_t row = in.u16le(), column = in.u16le();
      in.skip(2);
      const std::uint8_t value = in.u8(), isError = in.u8();
      if (!in.ok() || !options_.includeNumbers) return true;
      Separator(row, column);
      Write(isError ? ErrorText(value) : (value ? "TRUE" : "FALSE"));
      return true;
    }
    case record::kTxo:
      return OnTxo(data, offset, next);
    default:
      return true;
  }
}

std::vector<ByteSpan> RecordPass::TakeContinues(ByteSpan first, std::size_t& next) const {
  std::vector<ByteSpan> segments{first};
  const std::vector<ByteSpan> more = TakeContinues(next);
  segments.insert(segments.end(), more.begin(), more.end());
  return segments;
}

std::vector<ByteSpan> RecordPass::TakeContinues(std::size_t& next) const {
  std::vector<ByteSpan> segments;
  while (platform::U16le(stream_, next) == record::kContinue) {
    const auto length = platform::U16le(stream_, next + 2);
    if (!length) break;
    const auto data = platform::Slice(stream_, next + kRecordHeader, *length);
    if (!data) break;  // the main loop reports the cut record
    segments.push_back(*data);
    next += kRecordHeader + *length;
  }
  return segments;
}

void RecordPass::OnBof(std::uint16_t type, ByteSpan data, std::size_t offset) {
  stringResultPending_ = false;
  const auto sheet = sheetAt_.find(static_cast<std::uint32_t>(offset));
  const bool chart = platform::U16le(data, 2) == kChartSubstream;
  // Only a chart nests (inside a worksheet); any other substream, and a sheet
  // listed in the workbook, starts afresh even after a substream that never ended.
  if (!chart || sheet != sheetAt_.end() || substreams_.size() >= kMaxSubstreamDepth) {
    substreams_.clear();
    charts_ = 0;
  }
  const bool nested = !substreams_.empty();
  substreams_.push_back(chart);
  charts_ += chart;
  // A chart inside a worksheet leaves the sheet's rows as they are.
  if (nested) return;
  lastRow_ = lastColumn_ = -1;
  if (type == record::kBof) {
    if (const auto version = platform::U16le(data, 0)) biff8_ = *version >= kBiff8Version;
    biff2_ = false;
  } else {
    biff8_ = false;
    biff2_ = type == record::kBof2;
  }
  if (sheet != sheetAt_.end()) {
    Write("[");
    Write(sheet->second);
    Write("]\r\n");
  }
}

void RecordPass::OnEof() {
  stringResultPending_ = false;
  if (!substreams_.empty()) {
    charts_ -= substreams_.back();
    substreams_.pop_back();
    if (!substreams_.empty()) return;  // the end of a chart inside a sheet
  }
  Write("\r\n");
}

void RecordPass::OnBoundSheet(ByteSpan data) {
  const auto offset = platform::U32le(data, 0);
  if (!offset) return;
  const std::uint8_t length = ByteAt(data, 6);
  std::string name;
  if (!biff8_) {
    // Excel 5 and older: the name's bytes follow the length directly.
    excel::AppendChars(name, Clip(data, 7, length), false, codePage_);
  } else if (const std::uint8_t flags = ByteAt(data, 7); flags == 0 || flags == 1) {
    excel::AppendChars(name, Clip(data, 8, std::size_t{length} * (flags + 1u)), flags == 1,
                       EightBit::kLatin1);
  }
  sheetAt_.emplace(*offset, std::move(name));  // the first sheet at an offset keeps it
}

void RecordPass::OnFormat(ByteSpan data) {
  const auto index = platform::U16le(data, 0);
  if (!index) return;
  std::string text;
  if (biff8_) {
    const std::uint16_t chars = platform::U16le(data, 2).value_or(0);
    const bool utf16 = (ByteAt(data, 4) & 1) != 0;
    excel::AppendChars(text, Clip(data, 5, std::size_t{chars} * (utf16 ? 2 : 1)), utf16,
                       EightBit::kLatin1);
  } else {
    excel::AppendChars(text, Clip(data, 3, ByteAt(data, 2)), false, codePage_);
  }
  formats_.Register(*index, text);
}

void RecordPass::OnLabel(ByteSpan data, bool rstring) {
  platform::ByteReader in(data);
  const std::uint16_t row = in.u16le(), column = in.u16le();
  in.skip(2);
  const std::uint16_t length = in.u16le();
  if (!in.ok()) return;
  Separator(row, column);
  if (length > kMaxLabelChars) return;
  std::string text;
  const std::uint8_t flags = ByteAt(data, 8);
  if (!rstring && biff8_ && (flags == 0 || flags == 1)) {
    excel::AppendChars(text, Clip(data, 9, std::size_t{length} * (flags + 1u)), flags == 1,
                       EightBit::kLatin1);
  } else {
    // No flag byte: older workbooks, and rich-text labels.
    excel::AppendChars(text, Clip(data, 8, length), false, codePage_);
  }
  Write(text);
}

void RecordPass::OnFormula(ByteSpan data) {
  // Excel 2 formulas share the record type but not the layout (no XF index,
  // the result one byte later); like the other Excel 2 cells they are not read.
  if (biff2_) return;
  platform::ByteReader in(data);
  const std::uint16_t row = in.u16le(), column = in.u16le(), xf = in.u16le();
  const ByteSpan result = in.bytes(8);
  if (!in.ok() || !options_.includeNumbers) return;
  if (result[6] != 0xFF || result[7] != 0xFF) {
    WriteNumber(row, column, xf, platform::ByteReader(result).f64le());
    return;
  }
  Separator(row, column);
  switch (result[0]) {
    case 0:
      stringResultPending_ = true;
      break;  // the text follows in a STRING record
    case 1:
      Write(result[2] ? "TRUE" : "FALSE");
      break;
    case 2:
      Write(ErrorText(result[2]));
      break;
    default:
      break;  // an empty string
  }
}

void RecordPass::OnString(ByteSpan data, std::size_t& next) {
  // Long results go on in CONTINUE records; take them with this record.
  const auto segments = TakeContinues(data, next);
  if (!stringResultPending_) return;
  stringResultPending_ = false;
  excel::ContinuedData in(segments);
  const auto chars = in.U16();
  if (!chars) return;
  std::string text;
  if (biff8_) {
    const auto flags = in.U8();
    if (!flags) return;
    in.ReadChars(*chars, (*flags & 1) != 0, EightBit::kLatin1, text);
  } else {
    in.ReadChars(*chars, false, codePage_, text);
  }
  Write(text);
}

bool RecordPass::OnTxo(ByteSpan data, std::size_t offset, std::size_t& next) {
  const std::uint16_t length = platform::U16le(data, 10).value_or(0);
  if (length == 0) return true;
  if (platform::U16le(stream_, next) != record::kContinue) {
    error_ = "text box at offset " + std::to_string(offset) + " has no CONTINUE record";
    return false;
  }
  const std::vector<ByteSpan> segments = TakeContinues(next);
  if (segments.empty()) {
    error_ = "text box at offset " + std::to_string(offset) + ": CONTINUE record cut off";
    return false;
  }
  Write("\r\n");
  std::string text;
  const std::uint8_t flags = ByteAt(segments.front(), 0);
  if (biff8_ && (flags == 0 || flags == 1)) {
    excel::ContinuedData in(segments);
    in.U8();
    in.ReadChars(length, flags == 1, EightBit::kLatin1, text);
  } else {
    excel::AppendChars(text, Clip(segments.front(), 0, length), false, codePage_);
  }
  Write(text);
  return true;
}

void RecordPass::OnMulRk(ByteSpan data) {
  const auto row = platform::U16le(data, 0);
  const auto first = platform::U16le(data, 2);
  if (!row || !first || !options_.includeNumbers || data.size() < 6) return;
  // Entries of six bytes, then the last column in the final two bytes.
  const std::size_t entries = std::min((data.size() - 6) / 6, kMaxMulRkEntries);
  for (std::size_t i = 0; i < entries && !Full(); ++i) {
    const std::size_t at = 4 + 6 * i;
    const std::uint16_t xf = *platform::U16le(data, at);
    const std::uint32_t rk = *platform::U32le(data, at + 2);
    WriteNumber(*row, static_cast<std::uint16_t>(*first + i), xf, RkValue(rk));
  }
}

void RecordPass::WriteNumber(std::uint16_t row, std::uint16_t column, std::uint16_t xf,
                             double value) {
  if (!options_.includeNumbers) return;
  Separator(row, column);
  Write(formats_.Format(xf, value, date1904_, options_.generalDecimals));
}

void RecordPass::Separator(std::uint16_t row, std::uint16_t column) {
  const bool firstCell = lastRow_ == -1 && lastColumn_ == -1;
  if (options_.cellPerLine) {
    if (!firstCell) Write("\r\n");
    if (options_.cellLabels)
      Write("[R" + std::to_string(row + 1) + "C" + std::to_string(column + 1) + "]");
  } else {
    if (row != lastRow_) {
      if (!firstCell) Write("\r\n");
      if (options_.cellLabels) Write("[R" + std::to_string(row + 1) + "]");
      lastColumn_ = 0;
    }
    // Empty cells keep their tab; a cell out of column order gets none.
    if (column > lastColumn_)
      Write(std::string(static_cast<std::size_t>(column - lastColumn_), '\t'));
  }
  lastRow_ = row;
  lastColumn_ = column;
}

void RecordPass::Write(std::string_view text) {
  if (Full()) return;
  std::size_t room = maxTextBytes_ - out_.size();
  if (text.size() > room) {
    // Cut before a character, not inside its UTF-8 bytes.
    while (room > 0 && (static_cast<unsigned char>(text[room]) & 0xC0) == 0x80) --room;
    out_.append(text.substr(0, room));
    cut_ = true;
    return;
  }
  out_.append(text);
}

}  // namespace

ExtractedText ExcelReader::Read(const InputFile& file, int cellLabels, int cellPerLine,
                                int includeNumbers, int generalDecimals, int listSharedStrings) {
  error_.clear();
  const Options options{cellLabels != 0 && listSharedStrings == 0, cellPerLine != 0,
                        includeNumbers != 0, generalDecimals, listSharedStrings != 0};
  std::optional<std::vector<std::uint8_t>> workbook;
  ByteSpan stream = file.Bytes();
  if (platform::CompoundFile::StartsLikeCompoundFile(file.Bytes())) {
    CompoundStreamLoader loader;
    workbook = loader.ReadStream(file, "Workbook");
    if (!workbook) workbook = loader.ReadStream(file, "Book");
    if (!workbook) {
      error_ = "no workbook stream: " + loader.LastError();
      return std::string();
    }
    stream = *workbook;
  }
  return RecordPass(stream, options, maxTextBytes_).Run(error_);
}

}  // namespace scrivo
