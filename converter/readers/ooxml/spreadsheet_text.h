// The text of a SpreadsheetML package (xlsx, xlsm, xltx, xltm), laid out as
// the Excel reader lays out a workbook: a line break, then every sheet in
// workbook order (hidden ones too) under "[name]", one line per row with the
// cells separated by tabs, then the sheet's comments (each after a line
// break, as the Excel reader gives note boxes), each sheet ending with a line
// break. Sheets are
// streamed: memory does not grow with the number of rows.
// Fails when the workbook part cannot be read; partial when a sheet or its
// comments break off. The metadata counts the sheets.
#pragma once

#include "converter/core/convert_options.h"
#include "converter/core/read_result.h"
#include "converter/readers/ooxml/opc_package.h"

namespace scrivo::ooxml {

ReadResult SpreadsheetText(OpcPackage& package, const SheetOptions& options);

}  // namespace scrivo::ooxml
