/*
 * Turns an Excel 2003 XML workbook into text while it is parsed. The bytes are first made UTF-8.
 * WorkbookHandler then follows the elements by depth and state flags, writing each worksheet as a
 * bracketed name line, its cells through a CellWriter, and then the sheet's cell comments. Styles
 * and their number formats are gathered as they stream past, so a number is formatted by the style
 * chain known when its cell arrives, and document properties fill the metadata. StoppingHandler
 * halts the parser once the root is no Workbook or the sink is full, and Read turns the outcome
 * into a failure, partial text or full text.
 */
#include "converter/readers/spreadsheetml/spreadsheetml_reader.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "converter/core/text_sink.h"
#include "converter/encoding/japanese_encodings.h"
#include "converter/readers/spreadsheetml/named_formats.h"
#include "converter/spreadsheet/number_format.h"
#include "converter/spreadsheet/workbook_locale.h"
#include "platform/bytes/byte_reader.h"
#include "platform/cp932/cp932.h"
#include "platform/dates/ole_date.h"
#include "platform/unicode/utf8.h"
#include "platform/xml/xml_parser.h"

namespace scrivo {
namespace {

using platform::xml::XmlAttributes;
using platform::xml::XmlHandler;
using platform::xml::XmlName;

// Elements count only in these namespaces: ss: for the workbook's content, o: for the document
// properties.
constexpr std::string_view kSpreadsheetNs = "urn:schemas-microsoft-com:office:spreadsheet";
constexpr std::string_view kOfficeNs = "urn:schemas-microsoft-com:office:office";
// A worksheet's last row and column (Excel 2003: 65536 x 256; later ones more).
constexpr std::int64_t kMaxRow = 1048575, kMaxColumn = 16383;
// A cell holds at most 32767 characters; text beyond a megabyte is dropped.
constexpr std::size_t kMaxCellBytes = std::size_t{1} << 20;
// Styles inherit through ss:Parent; a longer chain is a loop.
constexpr int kMaxParents = 16;

// ASCII-only lowering; every other byte, including each byte of a multibyte UTF-8 character,
// passes unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Case-insensitive substring search, trying each start position in turn; used on the XML
// declaration's encoding name.
bool ContainsNoCase(std::string_view text, std::string_view word) {
  for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
    std::size_t i = 0;
    while (i < word.size() && Lower(text[at + i]) == Lower(word[i])) ++i;
    if (i == word.size()) return true;
  }
  return false;
}

// The whole of `s` must be a decimal integer, else `fallback` is returned: "12" parses, but "",
// "12x" and " 12" do not.
std::int64_t ToInt(std::string_view s, std::int64_t fallback) {
  std::int64_t v = fallback;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size() ? v : fallback;
}

// Strips spaces, tabs, CR and LF at both ends; text made of nothing else gives an empty view.
std::string_view Trim(std::string_view s) {
  const std::size_t start = s.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return {};
  return s.substr(start, s.find_last_not_of(" \t\r\n") - start + 1);
}

// "2001-04-19T18:30:00.000" (the time may be left out) as a serial day.
std::optional<double> DateTimeSerial(std::string_view text) {
  text = Trim(text);
  int parts[5] = {0, 0, 0, 0, 0};
  std::size_t at = 0;
  // Reads up to five integers (year, month, day, hour, minute), stepping over the one separator
  // after each; "2001-04-19" stops after three, leaving the time at 00:00.
  for (int i = 0; i < 5 && at < text.size(); ++i) {
    const auto [p, ec] = std::from_chars(text.data() + at, text.data() + text.size(), parts[i]);
    if (ec != std::errc()) return std::nullopt;
    at = static_cast<std::size_t>(p - text.data());
    if (at < text.size()) ++at;  // the '-', 'T' or ':' after it
  }
  double second = 0;
  // What follows the minute is the seconds, and fractions are allowed: "00.000" gives 0.
  if (at < text.size()) {
    const auto [p, ec] = std::from_chars(text.data() + at, text.data() + text.size(), second);
    if (ec != std::errc()) return std::nullopt;
  }
  return platform::ToOleDate(parts[0], parts[1], parts[2], parts[3], parts[4], second);
}

// Excel writes UTF-8; a byte-order mark or a declaration may say otherwise.
std::string AsUtf8(platform::ByteSpan bytes) {
  const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // A UTF-16 byte-order mark of either byte order: the units after it are paired up, and a lone
  // last byte is dropped.
  if (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
    const bool big = bytes[0] == 0xFE;
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
      units.push_back(static_cast<char16_t>(big ? bytes[i] << 8 | bytes[i + 1] : bytes[i + 1] << 8 | bytes[i]));
    }
    std::string out;
    platform::unicode::AppendUtf16AsUtf8(out, units);
    return out;
  }
  // Only the XML declaration is searched for an encoding name, so the same words in the content do
  // not count.
  const std::string_view declaration = raw.starts_with("<?xml") ? raw.substr(0, raw.find("?>")) : std::string_view();
  if (ContainsNoCase(declaration, "shift_jis") || ContainsNoCase(declaration, "windows-31j") ||
      ContainsNoCase(declaration, "cp932")) {
    return platform::cp932::ToUtf8(raw);
  }
  // EUC-JP is first turned into Shift_JIS, then goes through the CP932 converter.
  if (ContainsNoCase(declaration, "euc-jp")) return platform::cp932::ToUtf8(encoding::EucToSjis(bytes));
  return std::string(raw);
}

// A Style as read: the format it sets itself and the ID of the style it inherits from.
struct Style {
  std::string format;  // ss:Format of its NumberFormat, empty when it has none
  std::string parent;
};

class WorkbookHandler : public XmlHandler {
 public:
  // The cell writer gets labels only when the options ask for them and listSharedStrings is off.
  WorkbookHandler(TextSink& sink, const SheetOptions& options, ReadResult& result)
      : sink_(sink),
        cells_(sink, CellLayout{options.cells.labels && !options.listSharedStrings, options.cells.perLine}),
        options_(options),
        result_(result) {}

  void StartElement(const XmlName& name, const XmlAttributes& a) override {
    ++depth_;
    // The root decides everything: anything but ss:Workbook sets stopped_, and StoppingHandler
    // then ends the parse.
    if (depth_ == 1) {
      root_ = name.ns == kSpreadsheetNs && name.local == "Workbook";
      if (!root_) stopped_ = true;
      return;
    }
    // Elements inside ss:Data only format a rich text; their characters still join the cell's text
    // in Characters.
    if (inData_) return;  // HTML runs inside a rich text
    // A child of o:DocumentProperties (root at depth 1, properties at 2, child at 3) starts
    // collecting one property's text.
    if (name.ns == kOfficeNs && depth_ == 3 && inProperties_) {
      property_ = std::string(name.local);
      propertyText_.clear();
      return;
    }
    if (name.ns != kSpreadsheetNs) {
      if (name.ns == kOfficeNs && name.local == "DocumentProperties" && depth_ == 2) inProperties_ = true;
      return;
    }
    const std::string_view l = name.local;
    if (l == "Style") {
      // Every Style gets an entry, even one with no NumberFormat, so that its Parent link is kept
      // for FormatOf.
      styleId_ = std::string(a.Get("ID").value_or(""));
      styles_[styleId_].parent = std::string(a.Get("Parent").value_or(""));
    } else if (l == "NumberFormat" && !styleId_.empty()) {
      const std::string_view format = a.Get("Format").value_or("");
      styles_[styleId_].format = std::string(format);
      locale_.NoteFormatCode(format);
    } else if (l == "Font" && styleId_ == "Default") {
      // The Default style's font name and charset (-1 when absent or not a number) go to the
      // locale.
      locale_.NoteDefaultFont(a.Get("FontName").value_or(""),
                              static_cast<int>(ToInt(a.Get("CharSet").value_or(""), -1)));
    } else if (l == "Worksheet") {
      StartSheet(a.Get("Name").value_or(""));
    } else if (l == "Row" && inSheet_) {
      const std::int64_t index = ToInt(a.Get("Index").value_or(""), 0);
      // ss:Index is 1-based and may skip rows; without a valid one the row follows the last,
      // capped at kMaxRow. Index="5" gives row 4, and a following Row without Index gives row 5.
      row_ = index >= 1 && index - 1 <= kMaxRow ? index - 1 : std::min(row_ + 1, kMaxRow);
      nextColumn_ = 0;
    } else if (l == "Cell" && inSheet_) {
      const std::int64_t index = ToInt(a.Get("Index").value_or(""), 0);
      // Columns work the same way, and MergeAcross skips the merged cells: Index="2"
      // MergeAcross="3" puts the cell in column 1 and the next cell in column 5.
      column_ = index >= 1 && index - 1 <= kMaxColumn ? index - 1 : nextColumn_;
      const std::int64_t across = ToInt(a.Get("MergeAcross").value_or(""), 0);
      nextColumn_ = std::min(column_ + 1 + std::max<std::int64_t>(across, 0), kMaxColumn);
      cellStyle_ = std::string(a.Get("StyleID").value_or(""));
      inCell_ = true;
    } else if (l == "Comment" && inCell_) {
      // The ss:Data of a comment goes to comment_, not to the cell.
      inComment_ = true;
      comment_.clear();
    } else if (l == "Data" && inCell_) {
      inData_ = true;
      // dataDepth_ marks the Data element itself, so only its own end tag closes it, not a nested
      // HTML one.
      dataDepth_ = depth_;
      type_ = std::string(a.Get("Type").value_or("String"));
      data_.clear();
    }
  }

  void EndElement(const XmlName& name) override {
    // depth is the value StartElement gave this element, before the decrement.
    const std::size_t depth = depth_--;
    if (inData_) {
      if (depth != dataDepth_) return;
      inData_ = false;
      // A Data inside a Comment adds to the comment's text; any other Data ends a cell value and
      // writes it.
      if (inComment_) {
        comment_ += data_;
      } else {
        WriteCell();
      }
      return;
    }
    if (inProperties_ && depth == 3 && name.ns == kOfficeNs) {
      Property();
      return;
    }
    if (name.ns == kOfficeNs && name.local == "DocumentProperties") inProperties_ = false;
    if (name.ns != kSpreadsheetNs) return;
    const std::string_view l = name.local;
    if (l == "Style") {
      // Clearing the ID makes later NumberFormat elements outside a Style count for nothing.
      styleId_.clear();
    } else if (l == "Comment" && inComment_) {
      inComment_ = false;
      // Empty comments are dropped; the rest wait for the end of the sheet.
      if (!comment_.empty()) comments_.push_back(std::move(comment_));
    } else if (l == "Cell") {
      inCell_ = false;
    } else if (l == "Worksheet" && inSheet_) {
      EndSheet();
    }
  }

  void Characters(std::string_view text) override {
    // Both buffers stop at kMaxCellBytes; characters outside a Data or a property are passed over.
    if (inData_) {
      if (data_.size() < kMaxCellBytes) data_.append(text.substr(0, kMaxCellBytes - data_.size()));
    } else if (!property_.empty()) {
      if (propertyText_.size() < kMaxCellBytes) propertyText_.append(text.substr(0, kMaxCellBytes - propertyText_.size()));
    }
  }

  // A parse stopped at a wrong root leaves depth_ at 1, and a finished Workbook leaves root_ set;
  // Read uses this to tell a wrong root from XML that never reached one.
  bool RootSeen() const { return depth_ > 0 || root_; }
  bool IsWorkbook() const { return root_; }
  // This is also true once the sink is full, which ends the parse at the text limit.
  bool Stopped() const { return stopped_ || sink_.Full(); }
  std::int64_t Sheets() const { return sheets_; }
  // True once a sheet name or a cell was written.
  bool WroteSomething() const { return sheets_ > 0; }
  // Ends a worksheet the document broke off in.
  void Finish() {
    if (inSheet_) EndSheet();
  }

 private:
  void StartSheet(std::string_view name) {
    // A Worksheet opened while another is still open closes that one first.
    if (inSheet_) EndSheet();
    if (sheets_ == 0) sink_.LineBreak();  // where the Excel reader ends the workbook globals
    ++sheets_;
    inSheet_ = true;
    row_ = -1;
    nextColumn_ = 0;
    comments_.clear();
    cells_.Restart();
    sink_.Append("[");
    sink_.Append(name);
    sink_.Append("]\r\n");
  }

  void EndSheet() {
    inSheet_ = false;
    // A sheet's comments come after its cells, one per line, and a line break ends the sheet.
    for (const std::string& note : comments_) {
      sink_.LineBreak();
      sink_.Append(note);
    }
    comments_.clear();
    sink_.LineBreak();
  }

  void WriteCell() {
    // A cell before any Row has row_ -1 and is placed on row 0.
    const std::int64_t row = std::max<std::int64_t>(row_, 0);
    // Text cells are written even when numbers are left out; every other type needs
    // includeNumbers.
    if (type_ == "String") {
      cells_.BeforeCell(row, column_);
      sink_.Append(data_);
      return;
    }
    if (!options_.includeNumbers) return;
    cells_.BeforeCell(row, column_);
    if (type_ == "Boolean") {
      // Only "1" or "true", after trimming, is TRUE; any other text, "0" included, is FALSE.
      sink_.Append(Trim(data_) == "1" || Trim(data_) == "true" ? "TRUE" : "FALSE");
      return;
    }
    std::optional<double> value;
    if (type_ == "Number") {
      double number = 0;
      const std::string_view digits = Trim(data_);
      const auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
      // The trimmed text must parse in full: "12.5" counts, while "12.5 kg" stands as written.
      if (ec == std::errc() && p == digits.data() + digits.size()) value = number;
    } else if (type_ == "DateTime") {
      value = DateTimeSerial(data_);
    }
    // Errors (#N/A) and values that are no number stand as written.
    if (!value) {
      sink_.Append(data_);
      return;
    }
    sink_.Append(FormatOf(cellStyle_).Format(*value, false, options_.generalDecimals));
  }

  // Results are cached per style ID, so a style is resolved at the first cell that uses it; Style
  // elements read later do not change it.
  const spreadsheet::CompiledFormat& FormatOf(const std::string& styleId) {
    if (const auto it = compiled_.find(styleId); it != compiled_.end()) return it->second;
    std::string format;
    std::string id = styleId;
    // The chain is walked for up to kMaxParents steps until a style with a format turns up, and an
    // unknown ID ends it: a style with no format whose Parent is "s1" takes the format of s1.
    for (int i = 0; i < kMaxParents && format.empty(); ++i) {
      const auto style = styles_.find(id);
      if (style == styles_.end()) break;
      format = style->second.format;
      id = style->second.parent;
    }
    // With no format in the chain the Default style's format is used, and with none at all
    // General; named formats such as "Percent" become their codes.
    if (format.empty() && styleId != "Default") {
      if (const auto base = styles_.find("Default"); base != styles_.end()) format = base->second.format;
    }
    const std::string code = format.empty() ? "General" : spreadsheetml::FormatCodeOf(format, locale_.Locale());
    return compiled_.emplace(styleId, spreadsheet::CompiledFormat(code)).first->second;
  }

  void Property() {
    DocumentMetadata& m = result_.metadata;
    // Each property's text is trimmed; the seven named fields are overwritten even when the text
    // is empty.
    std::string text(Trim(propertyText_));
    if (property_ == "Title") {
      m.title = std::move(text);
    } else if (property_ == "Subject") {
      m.subject = std::move(text);
    } else if (property_ == "Author") {
      m.author = std::move(text);
    } else if (property_ == "Keywords") {
      m.keywords = std::move(text);
    } else if (property_ == "LastAuthor") {
      m.lastSavedBy = std::move(text);
    } else if (property_ == "Created") {
      m.created = std::move(text);
    } else if (property_ == "LastSaved") {
      m.modified = std::move(text);
    } else if ((property_ == "Company" || property_ == "Manager" || property_ == "Category") && !text.empty()) {
      std::string key = property_;
      key[0] = Lower(key[0]);
      m.extra.emplace_back(std::move(key), std::move(text));
    }
    // Clearing the name ends collection in Characters until the next property opens.
    property_.clear();
  }

  TextSink& sink_;
  CellWriter cells_;
  const SheetOptions& options_;
  ReadResult& result_;
  spreadsheet::WorkbookLocale locale_;
  std::unordered_map<std::string, Style> styles_;
  // Compiled formats by style ID, filled by FormatOf.
  std::unordered_map<std::string, spreadsheet::CompiledFormat> compiled_;

  // Open elements, the root being 1.
  std::size_t depth_ = 0;
  bool root_ = false;
  bool stopped_ = false;
  bool inProperties_ = false;
  std::string property_;
  std::string propertyText_;
  std::string styleId_;
  bool inSheet_ = false;
  std::int64_t sheets_ = 0;
  std::int64_t row_ = -1;
  std::int64_t column_ = 0;
  std::int64_t nextColumn_ = 0;
  bool inCell_ = false;
  std::string cellStyle_;
  bool inData_ = false;
  std::size_t dataDepth_ = 0;
  std::string type_;
  std::string data_;
  bool inComment_ = false;
  std::string comment_;
  // The current sheet's comments, written out by EndSheet.
  std::vector<std::string> comments_;
};

// Stops the parse once the handler has seen enough (no workbook, the text limit).
class StoppingHandler : public XmlHandler {
 public:
  StoppingHandler(WorkbookHandler& inner) : inner_(inner) {}
  // Bind must be called before the parse, because the stop checks use the parser.
  void Bind(platform::xml::XmlParser& parser) { parser_ = &parser; }
  void StartElement(const XmlName& name, const XmlAttributes& a) override {
    inner_.StartElement(name, a);
    // Checked after each start and end tag; character data alone never stops the parse.
    if (inner_.Stopped()) parser_->Stop();
  }
  void EndElement(const XmlName& name) override {
    inner_.EndElement(name);
    if (inner_.Stopped()) parser_->Stop();
  }
  void Characters(std::string_view text) override { inner_.Characters(text); }

 private:
  WorkbookHandler& inner_;
  platform::xml::XmlParser* parser_ = nullptr;
};

}  // namespace

// An mso-application instruction naming Excel.Sheet is enough; otherwise the head needs "Workbook"
// followed later by the spreadsheet namespace.
bool LooksLikeSpreadsheetMl(std::string_view head) {
  const std::size_t pi = head.find("<?mso-application");
  if (pi != std::string_view::npos) {
    const std::string_view instruction = head.substr(pi, head.find("?>", pi) - pi);
    if (instruction.find("Excel.Sheet") != std::string_view::npos) return true;
  }
  const std::size_t root = head.find("Workbook");
  return root != std::string_view::npos && head.find(kSpreadsheetNs, root) != std::string_view::npos;
}

ReadResult SpreadsheetMlReader::Read(const InputFile& file, const SheetOptions& options) const {
  // The whole file is converted and fed at once, with the input marked final.
  const std::string document = AsUtf8(file.Bytes());
  TextSink sink(TextEncoding::kUtf8, maxTextBytes_);
  ReadResult result;
  WorkbookHandler workbook(sink, options, result);
  StoppingHandler handler(workbook);
  platform::xml::XmlParser parser(handler);
  handler.Bind(parser);
  const bool wellFormed = parser.Feed(document, true);
  // Closes a sheet that a stopped or broken parse left open, so its comments still come out.
  workbook.Finish();
  if (!workbook.IsWorkbook()) {
    return ReadResult::Failure(workbook.RootSeen() ? "not an Excel XML spreadsheet: its root is no Workbook element"
                                                   : "not an Excel XML spreadsheet: " + parser.Error());
  }
  // A stop by the handler is no break. A break after some sheet was written keeps the text as
  // partial, and a break before any sheet fails.
  if (!wellFormed && !parser.Stopped()) {
    const std::string reason = "the XML breaks off: " + parser.Error();
    if (!workbook.WroteSomething()) return ReadResult::Failure(reason);
    result.MarkPartial(reason);
  }
  // The sheet count goes into the metadata only when there is at least one sheet.
  if (workbook.Sheets() > 0) result.metadata.sheets = workbook.Sheets();
  return sink.Finish(std::move(result));
}

}  // namespace scrivo
