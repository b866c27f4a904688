// Numbers as a spreadsheet displays them, for every reader of worksheets
// (Excel BIFF, Office Open XML, OpenDocument): the number format language of
// Excel (sections, literals, digits, thousands, percent, scientific,
// fractions, dates, times, elapsed times, locale and colour tags), and the
// built-in formats by their ids.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "converter/spreadsheet/format_code.h"
#include "converter/spreadsheet/workbook_locale.h"

namespace scrivo::spreadsheet {

// The text a spreadsheet shows for `value` under the format code `code`
// (UTF-8, e.g. "0.00", "[$-409]mmmm d, yyyy", "General"); the result is UTF-8.
// `date1904` shifts date serials of the 1904 date system. `generalDecimals`
// below 0 shows General as spreadsheets do (up to 10 significant digits,
// scientific for very large and very small values); 0 or more fixes General
// to that many decimals.
std::string FormatNumber(std::string_view code, double value, bool date1904, int generalDecimals = -1);

// A format code parsed once, for readers that format many cells with it.
class CompiledFormat {
 public:
  explicit CompiledFormat(std::string_view code);
  // As FormatNumber.
  std::string Format(double value, bool date1904, int generalDecimals = -1) const;
  // Whether the code shows a date or a time (a value's first section).
  bool IsDate() const { return !sections_.empty() && sections_.front().isDate; }

 private:
  std::vector<Section> sections_;
};

// The format code of a built-in number format id (0..49 as Excel numbers
// them; 27..36 and 50..58 the Japanese dates and times of Japanese Excel), or
// an empty view when the id has no built-in code. The short date (14) and the
// date with time (22) follow the system the workbook was made on: yyyy/mm/dd
// on a Japanese one, m/d/yyyy (and m/d/yy h:mm) on any other
// (workbook_locale.h tells which).
std::string_view BuiltInFormatCode(int id, BuiltInLocale locale);

}  // namespace scrivo::spreadsheet
