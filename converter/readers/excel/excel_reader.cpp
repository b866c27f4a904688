#include "converter/readers/excel/excel_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "converter/core/compound_metadata.h"
#include "converter/core/compound_stream_loader.h"
#include "converter/core/text_sink.h"
#include "converter/readers/excel/biff_text.h"
#include "converter/readers/excel/number_formats.h"
#include "converter/readers/excel/shared_strings.h"
#include "converter/spreadsheet/workbook_locale.h"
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
constexpr std::uint16_t kCountry = 0x008C;
constexpr std::uint16_t kFont = 0x0031, kFont3 = 0x0231;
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
// BOF substream types: the workbook globals, a chart (a chart sheet, or a
// chart inside a worksheet).
constexpr std::uint16_t kGlobalsSubstream = 0x0005;
constexpr std::uint16_t kChartSubstream = 0x0020;
// Workbooks nest at most a chart in a sheet; deeper nesting is damage.
constexpr std::size_t kMaxSubstreamDepth = 8;
constexpr std::uint16_t kBiff8Version = 0x0600, kBiff5Version = 0x0500;
// LABEL and RSTRING texts are at most 255 characters.
constexpr std::uint16_t kMaxLabelChars = 255;
// A row holds at most 256 columns.
constexpr std::size_t kMaxMulRkEntries = 256;
// BOF records hold 4 (Excel 2) to 20 bytes.
constexpr std::uint16_t kMinBofBytes = 4, kMaxBofBytes = 20;
// Sheets named in a reason before "and N more".
constexpr std::size_t kMaxNamedSheets = 5;
// Compound files: the header's size, and the step on which sectors and mini
// sectors start.
constexpr std::size_t kCompoundHeader = 512, kMiniSector = 64;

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

bool IsBof(std::uint16_t type) {
  return type == record::kBof2 || type == record::kBof3 || type == record::kBof4 || type == record::kBof;
}

// True when the stream opens with a BOF record, as every workbook and
// worksheet stream does.
bool StartsWithBof(ByteSpan stream) {
  const auto type = platform::U16le(stream, 0);
  const auto length = platform::U16le(stream, 2);
  return type && length && IsBof(*type) && *length >= kMinBofBytes && *length <= kMaxBofBytes &&
         stream.size() >= kRecordHeader + *length;
}

// Where the workbook stream of a compound file whose directory cannot be read
// begins: the BOF of the Excel 5 or 97 globals, on a sector or mini-sector
// boundary after the header.
std::optional<std::size_t> FindWorkbookStart(ByteSpan file) {
  for (std::size_t at = kCompoundHeader; at + 8 <= file.size(); at += kMiniSector) {
    if (platform::U16le(file, at) != record::kBof) continue;
    const std::uint16_t length = *platform::U16le(file, at + 2);
    const std::uint16_t version = *platform::U16le(file, at + 4);
    if (length >= 8 && length <= kMaxBofBytes && (version == kBiff8Version || version == kBiff5Version) &&
        platform::U16le(file, at + 6) == kGlobalsSubstream) {
      return at;
    }
  }
  return std::nullopt;
}

bool HasStream(const platform::CompoundFile& file, std::u16string_view name) {
  for (const std::u16string& stream : file.RootStreamNames()) {
    if (stream.size() == name.size() &&
        std::equal(stream.begin(), stream.end(), name.begin(), [](char16_t a, char16_t b) {
          return (a >= u'a' && a <= u'z' ? a - 32 : a) == (b >= u'a' && b <= u'z' ? b - 32 : b);
        })) {
      return true;
    }
  }
  return false;
}

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

struct PassOptions {
  bool includeNumbers;
  int generalDecimals;
  bool listSharedStrings;
  // A workbook read from a damaged compound file: stop after the last sheet,
  // before whatever follows the stream in the file.
  bool stopAfterLastSheet;
};

class RecordPass {
 public:
  // `streamName`: "Workbook", "Book", or "file" for a bare record stream.
  RecordPass(ByteSpan stream, std::string_view streamName, const PassOptions& options, CellLayout layout,
             std::size_t maxTextBytes)
      : stream_(stream),
        streamName_(streamName),
        options_(options),
        sink_(TextEncoding::kUtf8, maxTextBytes),
        cells_(sink_, layout) {}

  ReadResult Run(ReadResult result);

 private:
  // false ends the pass.
  bool Handle(std::uint16_t type, ByteSpan data, std::size_t offset, std::size_t& next);
  // The data of `first` and of the CONTINUE records from `next` on, which are consumed.
  std::vector<ByteSpan> TakeContinues(ByteSpan first, std::size_t& next) const;
  std::vector<ByteSpan> TakeContinues(std::size_t& next) const;

  void OnBof(std::uint16_t type, ByteSpan data, std::size_t offset);
  // false when the pass is done (the last sheet of a salvaged workbook).
  bool OnEof();
  // Cached chart values are not cells of a sheet.
  bool InChart() const { return charts_ > 0; }
  bool IsCell(std::uint16_t type) const;
  void OnBoundSheet(ByteSpan data);
  void OnFont(std::uint16_t type, ByteSpan data);
  void OnFormat(ByteSpan data);
  void NoteLocale(bool changed);
  void OnLabel(ByteSpan data, bool rstring);
  void OnFormula(ByteSpan data);
  void OnString(ByteSpan data, std::size_t& next);
  bool OnTxo(ByteSpan data, std::size_t offset, std::size_t& next);
  void OnMulRk(ByteSpan data);
  void WriteNumber(std::uint16_t row, std::uint16_t column, std::uint16_t xf, double value);
  void BeforeCell(std::uint16_t row, std::uint16_t column) { cells_.BeforeCell(row, column); }

  // What the stream's end left unread: the substream open at its end, the
  // sheets it never reached.
  void CheckEnd(ReadResult& result) const;
  std::string Where(std::size_t offset) const {
    return "the " + streamName_ + (streamName_ == "file" ? "" : " stream") + " ends at byte " +
           std::to_string(offset);
  }

  ByteSpan stream_;
  std::string streamName_;
  PassOptions options_;
  TextSink sink_;
  CellWriter cells_;
  std::string damage_;  // why the pass ended before the stream did

  bool biff8_ = true;  // until a BOF says otherwise
  bool biff2_ = false;
  bool biff4_ = false;  // FORMAT records counted in order, their index field unused
  // 8-bit text of Excel 5 and older, by the CODEPAGE record; decided string
  // by string until one says otherwise.
  EightBit codePage_ = EightBit::kGuess;
  // Open substreams (BOF without its EOF yet): true for a chart.
  std::vector<bool> substreams_;
  int charts_ = 0;
  std::size_t topOffset_ = 0;  // the BOF of the open top-level substream
  bool topIsGlobals_ = false;
  bool date1904_ = false;
  bool fontSeen_ = false;
  // A FORMULA with a string result wrote its cell; the STRING record after it holds the text.
  bool stringResultPending_ = false;
  std::map<std::uint32_t, std::string> sheetAt_;  // BOF offset -> sheet name
  std::vector<std::uint32_t> sheetsMet_;          // BOF offsets of the listed sheets met
  std::int64_t sheetCount_ = 0;
  spreadsheet::WorkbookLocale locale_;
  excel::NumberFormats formats_;
  excel::SharedStrings strings_;
};

ReadResult RecordPass::Run(ReadResult result) {
  if (!StartsWithBof(stream_)) {
    return ReadResult::Failure(streamName_ == "file"
                                   ? "not an Excel workbook: no BOF record"
                                   : "not an Excel workbook: the " + streamName_ +
                                         " stream does not start with a BOF record");
  }
  std::size_t pos = 0;
  bool ended = false;  // by the pass itself, not by the stream's end
  while (pos < stream_.size() && !sink_.Full()) {
    const auto type = platform::U16le(stream_, pos);
    const auto length = platform::U16le(stream_, pos + 2);
    if (!type || !length) {
      damage_ = "truncated: " + Where(stream_.size()) + ", inside the header of the record at byte " +
                std::to_string(pos);
      break;
    }
    const auto data = platform::Slice(stream_, pos + kRecordHeader, *length);
    if (!data) {
      damage_ = "truncated: " + Where(stream_.size()) + ", inside the " + std::to_string(kRecordHeader + *length) +
                "-byte record at byte " + std::to_string(pos);
      break;
    }
    std::size_t next = pos + kRecordHeader + *length;
    if (!Handle(*type, *data, pos, next)) {
      ended = true;
      break;
    }
    pos = next;
  }
  if (options_.listSharedStrings) {
    for (std::size_t i = 0; i < strings_.Count() && !sink_.Full(); ++i) {
      sink_.Append(strings_.At(i));
      sink_.LineBreak();
    }
  }
  if (sheetCount_ > 0) result.metadata.sheets = sheetCount_;
  if (!damage_.empty()) {
    result.MarkPartial(damage_);
  } else if (!ended && !sink_.Full()) {
    CheckEnd(result);
  }
  const bool damaged = result.Partial();
  result = sink_.Finish(std::move(result));
  // Damage before any cell or sheet name: nothing was read.
  if (damaged && result.text.find_first_not_of("\r\n") == std::string::npos) {
    std::string reason = std::move(result.warnings.back());
    if (result.warnings.size() > 1) reason += "; " + result.warnings.front();
    return ReadResult::Failure(std::move(reason));
  }
  return result;
}

void RecordPass::CheckEnd(ReadResult& result) const {
  if (!substreams_.empty()) {
    const auto sheet = sheetAt_.find(static_cast<std::uint32_t>(topOffset_));
    result.MarkPartial("truncated: " + Where(stream_.size()) + ", before the end of " +
                       (sheet != sheetAt_.end() ? "sheet " + Quoted(sheet->second)
                        : topIsGlobals_         ? std::string("the workbook globals")
                                                : "the sheet at byte " + std::to_string(topOffset_)));
  }
  std::vector<const std::string*> beyond;
  for (const auto& [offset, name] : sheetAt_) {
    if (std::find(sheetsMet_.begin(), sheetsMet_.end(), offset) != sheetsMet_.end()) continue;
    if (offset >= stream_.size()) {
      beyond.push_back(&name);
    } else {
      result.MarkPartial("damaged: sheet " + Quoted(name) + " should start at byte " + std::to_string(offset) +
                         ", where no BOF record is");
    }
  }
  if (beyond.empty()) return;
  std::string names;
  for (std::size_t i = 0; i < beyond.size() && i < kMaxNamedSheets; ++i) names += (i ? ", " : "") + Quoted(*beyond[i]);
  if (beyond.size() > kMaxNamedSheets) names += " and " + std::to_string(beyond.size() - kMaxNamedSheets) + " more";
  result.MarkPartial("truncated: " + Where(stream_.size()) + (beyond.size() == 1 ? ", before sheet " : ", before sheets ") +
                     names);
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
      return OnEof();
    case record::kCodePage:
      if (const std::uint16_t codePage = in.u16le(); in.ok()) {
        codePage_ = excel::EightBitForCodePage(codePage);
        NoteLocale(locale_.NoteCodePage(codePage));
      }
      return true;
    case record::kCountry: {
      const std::uint16_t ui = in.u16le(), system = in.u16le();
      if (in.ok()) NoteLocale(locale_.NoteCountry(ui) || locale_.NoteCountry(system));
      return true;
    }
    case record::kFont:
    case record::kFont3:
      OnFont(type, data);
      return true;
    case record::kFilePass:
      sink_.Append("encrypted file.\r\n");
      damage_ = "encrypted: the workbook needs a password (FILEPASS record at byte " + std::to_string(offset) +
                "); its cells were not read";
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
      NoteLocale(locale_.NoteFormatCode(code));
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
        // The table's CONTINUE records stop where the stream does, or at damage.
        const auto length = platform::U16le(stream_, next + 2);
        const bool cut = !length || !platform::Slice(stream_, next + kRecordHeader, *length);
        damage_ = cut ? "truncated: " + Where(stream_.size()) + ", inside the shared strings at byte " +
                            std::to_string(offset) + " (" + why + ")"
                      : "damaged: the shared strings at byte " + std::to_string(offset) + ": " + why;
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
      BeforeCell(row, column);
      if (index < strings_.Count()) sink_.Append(strings_.At(index));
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
      BeforeCell(row, column);
      sink_.Append(isError ? ErrorText(value) : (value ? "TRUE" : "FALSE"));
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
  topOffset_ = offset;
  topIsGlobals_ = platform::U16le(data, 2) == kGlobalsSubstream;
  cells_.Restart();
  if (type == record::kBof) {
    if (const auto version = platform::U16le(data, 0)) biff8_ = *version >= kBiff8Version;
    biff2_ = biff4_ = false;
  } else {
    biff8_ = false;
    biff2_ = type == record::kBof2;
    biff4_ = type == record::kBof4;
  }
  if (sheet != sheetAt_.end()) {
    sheetsMet_.push_back(sheet->first);
    sink_.Append("[");
    sink_.Append(sheet->second);
    sink_.Append("]\r\n");
  }
}

bool RecordPass::OnEof() {
  stringResultPending_ = false;
  if (!substreams_.empty()) {
    charts_ -= substreams_.back();
    substreams_.pop_back();
    if (!substreams_.empty()) return true;  // the end of a chart inside a sheet
  }
  sink_.LineBreak();
  // A salvaged stream runs on into whatever the file holds after it.
  return !(options_.stopAfterLastSheet && !sheetAt_.empty() && topOffset_ == sheetAt_.rbegin()->first);
}

void RecordPass::OnBoundSheet(ByteSpan data) {
  const auto offset = platform::U32le(data, 0);
  if (!offset) return;
  ++sheetCount_;
  const std::uint8_t length = ByteAt(data, 6);
  std::string name;
  if (!biff8_) {
    // Excel 5 and older: the name's bytes follow the length directly.
    excel::AppendChars(name, Clip(data, 7, length), false, codePage_);
  } else if (const std::uint8_t flags = ByteAt(data, 7); flags == 0 || flags == 1) {
    excel::AppendChars(name, Clip(data, 8, std::size_t{length} * (flags + 1u)), flags == 1, EightBit::kLatin1);
  }
  sheetAt_.emplace(*offset, std::move(name));  // the first sheet at an offset keeps it
}

void RecordPass::OnFont(std::uint16_t type, ByteSpan data) {
  // Only the first font is the workbook's default.
  if (std::exchange(fontSeen_, true)) return;
  std::string face;
  int charset = -1;
  if (type == record::kFont3) {  // Excel 3 and 4
    excel::AppendChars(face, Clip(data, 7, ByteAt(data, 6)), false, codePage_);
  } else if (biff2_) {
    excel::AppendChars(face, Clip(data, 5, ByteAt(data, 4)), false, codePage_);
  } else {
    charset = ByteAt(data, 12);
    const std::uint8_t chars = ByteAt(data, 14);
    if (!biff8_) {
      excel::AppendChars(face, Clip(data, 15, chars), false, codePage_);
    } else if (const std::uint8_t flags = ByteAt(data, 15); flags == 0 || flags == 1) {
      excel::AppendChars(face, Clip(data, 16, std::size_t{chars} * (flags + 1u)), flags == 1, EightBit::kLatin1);
    }
  }
  NoteLocale(locale_.NoteDefaultFont(face, charset));
}

void RecordPass::OnFormat(ByteSpan data) {
  const auto index = platform::U16le(data, 0);
  if (!index) return;
  std::string text;
  if (biff4_) {
    // Excel 4 leaves the index field unused: XF records name a format by its
    // place in the list, as in Excel 2 and 3.
    excel::AppendChars(text, Clip(data, 3, ByteAt(data, 2)), false, codePage_);
    NoteLocale(locale_.NoteFormatCode(text));
    formats_.RegisterNext(text);
    return;
  }
  if (biff8_) {
    const std::uint16_t chars = platform::U16le(data, 2).value_or(0);
    const bool utf16 = (ByteAt(data, 4) & 1) != 0;
    excel::AppendChars(text, Clip(data, 5, std::size_t{chars} * (utf16 ? 2 : 1)), utf16, EightBit::kLatin1);
  } else {
    excel::AppendChars(text, Clip(data, 3, ByteAt(data, 2)), false, codePage_);
  }
  NoteLocale(locale_.NoteFormatCode(text));
  formats_.Register(*index, text);
}

void RecordPass::NoteLocale(bool changed) {
  if (changed) formats_.SetLocale(locale_.Locale());
}

void RecordPass::OnLabel(ByteSpan data, bool rstring) {
  platform::ByteReader in(data);
  const std::uint16_t row = in.u16le(), column = in.u16le();
  in.skip(2);
  const std::uint16_t length = in.u16le();
  if (!in.ok()) return;
  BeforeCell(row, column);
  if (length > kMaxLabelChars) return;
  std::string text;
  const std::uint8_t flags = ByteAt(data, 8);
  if (!rstring && biff8_ && (flags == 0 || flags == 1)) {
    excel::AppendChars(text, Clip(data, 9, std::size_t{length} * (flags + 1u)), flags == 1, EightBit::kLatin1);
  } else {
    // No flag byte: older workbooks, and rich-text labels.
    excel::AppendChars(text, Clip(data, 8, length), false, codePage_);
  }
  sink_.Append(text);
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
  BeforeCell(row, column);
  switch (result[0]) {
    case 0:
      stringResultPending_ = true;
      break;  // the text follows in a STRING record
    case 1:
      sink_.Append(result[2] ? "TRUE" : "FALSE");
      break;
    case 2:
      sink_.Append(ErrorText(result[2]));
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
  sink_.Append(text);
}

bool RecordPass::OnTxo(ByteSpan data, std::size_t offset, std::size_t& next) {
  const std::uint16_t length = platform::U16le(data, 10).value_or(0);
  if (length == 0) return true;
  if (platform::U16le(stream_, next) != record::kContinue) {
    damage_ = "damaged: the text box at byte " + std::to_string(offset) + " has no CONTINUE record";
    return false;
  }
  const std::vector<ByteSpan> segments = TakeContinues(next);
  if (segments.empty()) {
    damage_ = "truncated: " + Where(stream_.size()) + ", inside the text of the text box at byte " +
              std::to_string(offset);
    return false;
  }
  sink_.LineBreak();
  std::string text;
  const std::uint8_t flags = ByteAt(segments.front(), 0);
  if (biff8_ && (flags == 0 || flags == 1)) {
    excel::ContinuedData in(segments);
    in.U8();
    in.ReadChars(length, flags == 1, EightBit::kLatin1, text);
  } else {
    excel::AppendChars(text, Clip(segments.front(), 0, length), false, codePage_);
  }
  sink_.Append(text);
  return true;
}

void RecordPass::OnMulRk(ByteSpan data) {
  const auto row = platform::U16le(data, 0);
  const auto first = platform::U16le(data, 2);
  if (!row || !first || !options_.includeNumbers || data.size() < 6) return;
  // Entries of six bytes, then the last column in the final two bytes.
  const std::size_t entries = std::min((data.size() - 6) / 6, kMaxMulRkEntries);
  for (std::size_t i = 0; i < entries && !sink_.Full(); ++i) {
    const std::size_t at = 4 + 6 * i;
    const std::uint16_t xf = *platform::U16le(data, at);
    const std::uint32_t rk = *platform::U32le(data, at + 2);
    WriteNumber(*row, static_cast<std::uint16_t>(*first + i), xf, RkValue(rk));
  }
}

void RecordPass::WriteNumber(std::uint16_t row, std::uint16_t column, std::uint16_t xf, double value) {
  if (!options_.includeNumbers) return;
  BeforeCell(row, column);
  sink_.Append(formats_.Format(xf, value, date1904_, options_.generalDecimals));
}

}  // namespace

ReadResult ExcelReader::Read(const InputFile& file, const SheetOptions& options) const {
  PassOptions pass{options.includeNumbers, options.generalDecimals, options.listSharedStrings, false};
  const CellLayout layout{options.cells.labels && !options.listSharedStrings, options.cells.perLine};
  const ByteSpan bytes = file.Bytes();
  if (!platform::CompoundFile::StartsLikeCompoundFile(bytes)) {
    return RecordPass(bytes, "file", pass, layout, maxTextBytes_).Run({});
  }
  std::string why;
  if (const platform::CompoundFile* compound = file.Compound(&why)) {
    const char* name = HasStream(*compound, u"Workbook") ? "Workbook" : HasStream(*compound, u"Book") ? "Book" : nullptr;
    if (!name) return ReadResult::Failure("not an Excel workbook: the compound file has no Workbook or Book stream");
    CompoundStreamLoader loader;
    if (const auto stream = loader.StreamView(file, name)) {
      // What the workbook says of itself: its summary properties, and the
      // number of sheets from the workbook stream.
      ReadResult result;
      result.metadata = CompoundFileMetadata(*compound);
      return RecordPass(*stream, name, pass, layout, maxTextBytes_).Run(std::move(result));
    }
    why = std::string(name) + " stream: " + loader.LastError();
  }
  // The structure is cut short or broken (a download that stopped halfway):
  // the workbook's records may still lie in the file, one sector after another.
  const auto start = FindWorkbookStart(bytes);
  if (!start) return ReadResult::Failure("no workbook stream could be read (" + why + ")");
  ReadResult result;
  result.MarkPartial("compound file cut short or damaged (" + why + "): the workbook was read from byte " +
                     std::to_string(*start) + " on");
  pass.stopAfterLastSheet = true;
  return RecordPass(bytes.subspan(*start), "Workbook", pass, layout, maxTextBytes_).Run(std::move(result));
}

}  // namespace scrivo
