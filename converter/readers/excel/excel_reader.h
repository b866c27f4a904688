// Excel workbooks (BIFF2 to BIFF8: stream "Workbook" or "Book" of a compound
// file, or a bare record stream) as text: every sheet under "[name]", one
// line per row, cells laid out as the sheet options ask (CellWriter). UTF-8
// with CR LF line breaks (the 8-bit text of Excel 5 and older decoded through
// the workbook's code page).
//
// The result fails, saying why, for bytes that are no workbook (a record
// stream must open with a BOF record) and for a compound file without a
// workbook stream. Damage keeps the text read before it and makes the result
// partial, naming the record or sheet: a workbook stream cut short, sheets
// past its end, broken shared strings. A compound file whose directory is cut
// off is read from the workbook's first record as far as the file goes. An
// encrypted workbook gives "encrypted file.\r\n", partial.
#pragma once

#include <cstddef>

#include "converter/core/convert_options.h"
#include "converter/core/limits.h"
#include "converter/core/reader.h"

namespace scrivo {

class ExcelReader {
 public:
  // `maxTextBytes` bounds the text; it is cut there, the result partial.
  explicit ExcelReader(std::size_t maxTextBytes = limits::kMaxTextBytes) : maxTextBytes_(maxTextBytes) {}

  // The sheet options: cell labels and one cell per line; includeNumbers:
  // write numeric, boolean, error and formula cells; generalDecimals: below
  // 0 General numbers show as spreadsheets show them, else with that many
  // decimals at most; listSharedStrings: leave out shared-string cells and
  // list the whole shared string table at the end instead (no labels then).
  ReadResult Read(const InputFile& file, const SheetOptions& options) const;

 private:
  std::size_t maxTextBytes_;
};

}  // namespace scrivo
