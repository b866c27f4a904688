#include "converter/readers/spreadsheetml/named_formats.h"

#include <array>
#include <utility>

#include "converter/spreadsheet/number_format.h"

namespace scrivo::spreadsheetml {
namespace {

// Excel's names, each with the code Excel writes for it in a workbook (the
// dates of the short date follow the workbook's system, as built-in 14 does).
constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kNamed = {{
    {"General", "General"},
    {"General Number", "General"},
    {"General Date", ""},  // the short date and the time
    {"Short Date", ""},    // built-in 14
    {"Medium Date", "d-mmm-yy"},
    {"Long Date", "dddd, mmmm d, yyyy"},
    {"Short Time", "h:mm"},
    {"Medium Time", "h:mm AM/PM"},
    {"Long Time", "h:mm:ss AM/PM"},
    {"Percent", "0.00%"},
    {"Scientific", "0.00E+00"},
    {"Fixed", "0.00"},
    {"Standard", "#,##0.00"},
    {"Currency", "\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)"},
    {"Yes/No", "\"Yes\";\"Yes\";\"No\""},
    {"True/False", "\"True\";\"True\";\"False\""},
    {"On/Off", "\"On\";\"On\";\"Off\""},
}};

}  // namespace

std::string FormatCodeOf(std::string_view format, spreadsheet::BuiltInLocale locale) {
  for (const auto& [name, code] : kNamed) {
    if (format != name) continue;
    if (name == "Short Date") return std::string(spreadsheet::BuiltInFormatCode(14, locale));
    if (name == "General Date") return std::string(spreadsheet::BuiltInFormatCode(14, locale)) + " h:mm";
    return std::string(code);
  }
  if (format == "Euro Currency") return "[$\u20AC-2] #,##0.00";
  return std::string(format);
}

}  // namespace scrivo::spreadsheetml
