// Excel 2003 XML spreadsheets (SpreadsheetML: a <Workbook> in the namespace
// urn:schemas-microsoft-com:office:spreadsheet, which Excel 2002 and 2003
// save as "XML Spreadsheet") as text, laid out as the Excel reader lays out
// a workbook: "\r\n", then every worksheet under "[name]", one line per row
// (CellWriter), the sheet's comments after its cells. Numbers, dates and
// times show in their styles' number formats; the document properties
// (title, author, dates) become the metadata.
//
// Text that is no such workbook fails; XML that breaks off keeps the cells
// before the break and is partial.
#pragma once

#include <cstddef>
#include <string_view>

#include "converter/core/convert_options.h"
#include "converter/core/limits.h"
#include "converter/core/reader.h"

namespace scrivo {

// The first bytes of a document (ContentFacts::Head) say SpreadsheetML: the
// Excel.Sheet processing instruction, or a Workbook in its namespace.
bool LooksLikeSpreadsheetMl(std::string_view head);

class SpreadsheetMlReader {
 public:
  explicit SpreadsheetMlReader(std::size_t maxTextBytes = limits::kMaxTextBytes) : maxTextBytes_(maxTextBytes) {}

  ReadResult Read(const InputFile& file, const SheetOptions& options) const;

 private:
  std::size_t maxTextBytes_;
};

}  // namespace scrivo
