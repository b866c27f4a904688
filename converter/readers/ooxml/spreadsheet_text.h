// The text of a SpreadsheetML package (xlsx, xlsm, xltx, xltm), laid out as
// the Excel reader lays out a workbook: a line break, then every sheet in
// workbook order (hidden ones too) under "[name]", one line per row with the
// cells separated by tabs, then the sheet's comments (each after a line
// break, as the Excel reader gives note boxes), each sheet ending with a line
// break. Sheets are
// streamed: memory does not grow with the number of rows.
#pragma once

#include <optional>
#include <string>

#include "converter/readers/ooxml/opc_package.h"

namespace scrivo::ooxml {

struct SheetOptions {
  bool cellLabels = false;         // "[R<row>]" per row, "[R<row>C<col>]" per cell
  bool cellPerLine = false;        // every cell on a line of its own
  bool includeNumbers = true;      // numbers, booleans, errors and formula results
  int generalDecimals = -1;        // decimals of General numbers (below 0: as shown)
  bool listSharedStrings = false;  // shared-string cells left out, the table listed at the end
};

std::optional<std::string> SpreadsheetText(OpcPackage& package, const SheetOptions& options);

}  // namespace scrivo::ooxml
