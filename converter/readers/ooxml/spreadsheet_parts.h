// The workbook-wide parts of a SpreadsheetML package: the sheets in workbook
// order with the date system, the cell styles' number formats, and the
// shared string table.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "converter/readers/ooxml/opc_package.h"
#include "converter/spreadsheet/number_format.h"
#include "converter/spreadsheet/workbook_locale.h"

namespace scrivo::ooxml {

struct SheetEntry {
  std::string name;
  std::string part;       // empty when the relationship is missing
  bool worksheet = true;  // false for chart and dialog sheets (no cells)
};

struct Workbook {
  std::vector<SheetEntry> sheets;
  bool date1904 = false;
};

// Sheets, styles and formats beyond this are not read (Excel itself stops
// far below).
inline constexpr std::size_t kMaxWorkbookItems = 65536;

// `error` receives why the workbook part broke off, if it did.
Workbook ReadWorkbook(OpcPackage& package, const std::string& workbookPart, std::string* error = nullptr);

// Number format codes of the cell styles (cellXfs), by style index.
class CellFormats {
 public:
  void Load(OpcPackage& package, const std::string& stylesPart);
  // The format code of style `style`: its custom code, the built-in code of
  // its id, or General.
  std::string_view CodeOf(std::size_t style) const;
  // The value as style `style` shows it (each code parsed once).
  std::string Format(std::size_t style, double value, bool date1904, int generalDecimals);

 private:
  std::unordered_map<std::size_t, spreadsheet::CompiledFormat> compiled_;
  std::unordered_map<long, std::string> custom_;
  std::vector<long> styleFormatIds_;
  spreadsheet::WorkbookLocale locale_;  // the built-in dates follow the workbook's system
};

// The shared strings, each the text of its runs without phonetic guides,
// kept end to end in one buffer (a table of millions of tiny items costs
// eight bytes an item).
class SharedStrings {
 public:
  static constexpr std::size_t kMaxItems = std::size_t{8} << 20;

  void Load(OpcPackage& package, const std::string& part);
  void Add(std::string_view item);
  std::size_t Count() const { return ends_.size(); }
  std::string_view At(std::size_t i) const {
    const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
    return std::string_view(data_).substr(begin, ends_[i] - begin);
  }

 private:
  std::string data_;
  std::vector<std::size_t> ends_;
};

// The text of an inline string or shared-string item: <t> directly or in
// runs, leaving out phonetic readings (rPh). Feed it the elements inside.
class StringItemText {
 public:
  void Start(std::string_view local);
  void End(std::string_view local);
  void Characters(std::string_view text);
  std::string Take() { return std::exchange(text_, {}); }

 private:
  std::string text_;
  int phonetic_ = 0;
  bool inText_ = false;
};

}  // namespace scrivo::ooxml
