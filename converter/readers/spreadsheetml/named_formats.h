// The number formats SpreadsheetML styles name instead of giving a code
// ("Short Date", "Percent", "Yes/No"), as the format codes Excel shows them with.
#pragma once

#include <string>
#include <string_view>

#include "converter/spreadsheet/workbook_locale.h"

namespace scrivo::spreadsheetml {

// The format code of a style's ss:Format: a named format's code, any other
// value as it stands (it is a code itself).
std::string FormatCodeOf(std::string_view format, spreadsheet::BuiltInLocale locale);

}  // namespace scrivo::spreadsheetml
