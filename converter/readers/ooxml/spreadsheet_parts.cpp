/*
 * Reads the workbook-wide parts of a SpreadsheetML package with streaming XML handlers, each
 * filling the caller's object as elements arrive. ReadWorkbook first collects each sheet's name
 * and relationship id, then resolves the ids against the workbook part's relationships into part
 * paths and a worksheet flag. CellFormats::Load records custom codes by numFmtId and the numFmtId
 * of each cellXfs entry by position; CodeOf and Format then map a cell's style index through those
 * two tables, and Format keeps one compiled format per style. SharedStrings::Load passes each si
 * item through StringItemText, which keeps only text outside phonetic runs, and appends the result
 * to one buffer.
 */
#include "converter/readers/ooxml/spreadsheet_parts.h"

#include <charconv>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "converter/spreadsheet/number_format.h"

namespace scrivo::ooxml {
namespace {

using platform::xml::XmlAttributes;
using platform::xml::XmlHandler;
using platform::xml::XmlName;

// Shared string text beyond this is dropped (a cell holds at most 32,767
// characters); the table itself is bounded by the inflation budget.
constexpr std::size_t kMaxItemBytes = std::size_t{1} << 20;

// Parses a leading decimal integer and returns `fallback` when none starts the string or it
// overflows. Trailing characters are not rejected: "12px" gives 12, and "" gives -1.
long ToLong(std::string_view s, long fallback = -1) {
  long v = fallback;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() ? v : fallback;
}

// Only these three spellings count as true; any other value, including an empty one, is false.
bool IsTrue(std::string_view s) { return s == "1" || s == "true" || s == "on"; }

class WorkbookHandler : public XmlHandler {
 public:
  explicit WorkbookHandler(Workbook& out) : out_(out) {}
  void StartElement(const XmlName& name, const XmlAttributes& a) override {
    if (name.local == "workbookPr") {
      out_.date1904 = IsTrue(a.Get("date1904").value_or(""));
    } else if (name.local == "sheet" && out_.sheets.size() < kMaxWorkbookItems) {
      out_.sheets.push_back(
          {std::string(a.Get("name").value_or("")), std::string(a.Get("id").value_or("")), true});
    }
  }
  void EndElement(const XmlName&) override {}
  void Characters(std::string_view) override {}

 private:
  Workbook& out_;
};

class StylesHandler : public XmlHandler {
 public:
  StylesHandler(std::unordered_map<long, std::string>& custom, std::vector<long>& ids,
                spreadsheet::WorkbookLocale& locale)
      : custom_(custom), ids_(ids), locale_(locale) {}
  void StartElement(const XmlName& name, const XmlAttributes& a) override {
    const std::string_view l = name.local;
    if (l == "numFmt" && custom_.size() < kMaxWorkbookItems) {
      // A duplicate numFmtId overwrites the earlier code, and a missing or unparsable id is stored
      // under -1.
      custom_[ToLong(a.Get("numFmtId").value_or(""))] =
          std::string(a.Get("formatCode").value_or(""));
      locale_.NoteFormatCode(a.Get("formatCode").value_or(""));
    } else if (l == "font") {
      // Counting font elements marks the first one as the default: fonts_ stays 1 while that
      // font's children are read, and the next font raises it to 2.
      ++fonts_;
    } else if (fonts_ == 1 && (l == "name" || l == "charset")) {  // the default font
      const std::string_view v = a.Get("val").value_or("");
      // Each child carries only one of the two values, so the other argument is passed as empty or
      // as -1. An unparsable charset also gives -1.
      locale_.NoteDefaultFont(l == "name" ? v : "", l == "charset" ? static_cast<int>(ToLong(v)) : -1);
    } else if (l == "cellXfs") {
      // Only xf elements inside cellXfs are counted, so that the xf entries of cellStyleXfs do not
      // shift the style indexes.
      inCellXfs_ = true;
    } else if (l == "xf" && inCellXfs_ && ids_.size() < kMaxWorkbookItems) {
      // The position in ids_ is the style index that a cell's s attribute names. For example, a
      // third xf with numFmtId="14" maps style 2 to id 14. A missing or unparsable id gives 0.
      ids_.push_back(ToLong(a.Get("numFmtId").value_or("0"), 0));
    }
  }
  void EndElement(const XmlName& name) override {
    if (name.local == "cellXfs") inCellXfs_ = false;
  }
  void Characters(std::string_view) override {}

 private:
  std::unordered_map<long, std::string>& custom_;
  std::vector<long>& ids_;
  spreadsheet::WorkbookLocale& locale_;
  int fonts_ = 0;
  bool inCellXfs_ = false;
};

class SharedStringsHandler : public XmlHandler {
 public:
  explicit SharedStringsHandler(SharedStrings& out) : out_(out) {}
  void StartElement(const XmlName& name, const XmlAttributes&) override {
    if (name.local == "si") {
      inItem_ = true;
    } else if (inItem_) {
      item_.Start(name.local);
    }
  }
  void EndElement(const XmlName& name) override {
    if (name.local == "si") {
      inItem_ = false;
      // Every si adds one item, even an empty one, so that item positions stay equal to the
      // indexes that cells refer to.
      out_.Add(item_.Take());
    } else if (inItem_) {
      item_.End(name.local);
    }
  }
  void Characters(std::string_view text) override {
    if (inItem_) item_.Characters(text);
  }

 private:
  SharedStrings& out_;
  StringItemText item_;
  bool inItem_ = false;
};

}  // namespace

void StringItemText::Start(std::string_view local) {
  // phonetic_ is a depth counter, so the text of t elements nested in rPh is dropped until the
  // outermost rPh closes.
  if (local == "rPh")
    ++phonetic_;
  else if (local == "t")
    inText_ = true;
}

void StringItemText::End(std::string_view local) {
  // The check keeps a stray closing rPh from driving the depth below zero.
  if (local == "rPh" && phonetic_ > 0)
    --phonetic_;
  else if (local == "t")
    inText_ = false;
}

void StringItemText::Characters(std::string_view text) {
  // Only the remaining room is appended. With 1,048,570 bytes already held, a 10-byte chunk keeps
  // 6 bytes.
  if (inText_ && phonetic_ == 0 && text_.size() < kMaxItemBytes)
    text_.append(text.substr(0, kMaxItemBytes - text_.size()));
}

Workbook ReadWorkbook(OpcPackage& package, const std::string& workbookPart, std::string* error) {
  Workbook book;
  WorkbookHandler handler(book);
  package.ParsePart(workbookPart, handler, error);
  // The sheets hold relationship ids so far; turn them into parts through a
  // map by id (the first of an id wins), one look-up a sheet.
  const std::vector<Relationship> rels = package.RelationshipsOf(workbookPart);
  std::unordered_map<std::string_view, const Relationship*> byId;
  byId.reserve(rels.size());
  // The string_view keys point into `rels`, which outlives the map. emplace keeps the first
  // relationship for a duplicate id.
  for (const Relationship& r : rels) byId.emplace(r.id, &r);
  for (SheetEntry& sheet : book.sheets) {
    const auto found = byId.find(sheet.part);
    const Relationship* r = found != byId.end() ? found->second : nullptr;
    // An id with no relationship leaves the part empty and marks the sheet as not a worksheet, so
    // no cells are read for it.
    sheet.part = r ? r->target : std::string();
    sheet.worksheet = r && r->type.ends_with("/worksheet");
  }
  return book;
}

void CellFormats::Load(OpcPackage& package, const std::string& stylesPart) {
  StylesHandler handler(custom_, styleFormatIds_, locale_);
  package.ParsePart(stylesPart, handler);
}

std::string_view CellFormats::CodeOf(std::size_t style) const {
  const long id = style < styleFormatIds_.size() ? styleFormatIds_[style] : 0;
  // A custom code takes precedence over the built-in code with the same id.
  if (const auto it = custom_.find(id); it != custom_.end()) return it->second;
  // The range check keeps the cast to int in range; negative ids and ids above 0xFFFF go straight
  // to General.
  if (id >= 0 && id <= 0xFFFF) {
    const std::string_view builtIn = spreadsheet::BuiltInFormatCode(static_cast<int>(id), locale_.Locale());
    if (!builtIn.empty()) return builtIn;
  }
  return "General";
}

std::string CellFormats::Format(std::size_t style, double value, bool date1904,
                                int generalDecimals) {
  // Unknown styles all show as style 0 does; they share its entry.
  if (style >= styleFormatIds_.size()) style = 0;
  // The cache is keyed by style index, so two styles that share one code are each compiled once.
  // This cache is why Format is not const.
  auto it = compiled_.find(style);
  if (it == compiled_.end())
    it = compiled_.emplace(style, spreadsheet::CompiledFormat(CodeOf(style))).first;
  return it->second.Format(value, date1904, generalDecimals);
}

void SharedStrings::Load(OpcPackage& package, const std::string& part) {
  SharedStringsHandler handler(*this);
  package.ParsePart(part, handler);
}

void SharedStrings::Add(std::string_view item) {
  // ends_[i] is the end offset of item i in data_, which gives At(i) its span. Items past
  // kMaxItems are dropped, and indexes that would have reached them fail the Count check.
  if (ends_.size() >= kMaxItems) return;
  data_.append(item);
  ends_.push_back(data_.size());
}

}  // namespace scrivo::ooxml
