// The row of Excel 2003 XML spreadsheets (SpreadsheetML) in the format
// registry. The format has no extension of its own (Excel saves it as .xml,
// and people rename it .xls): it is recognised by its content.
#pragma once

#include "converter/core/format_row.h"

namespace scrivo {

FormatRow SpreadsheetMlFormat();

}  // namespace scrivo
