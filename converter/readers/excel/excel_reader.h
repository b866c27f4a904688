// Excel workbooks (BIFF2 to BIFF8: stream "Workbook" or "Book" of a compound
// file, or a bare record stream) as text: every sheet under "[name]", one
// line per row, cells separated by tabs. UTF-8 with CR LF line breaks (the
// 8-bit text of Excel 5 and older decoded through the workbook's code page).
// An encrypted workbook gives "encrypted file.\r\n"; a compound file without a
// workbook stream gives an empty text. Damaged records end the text early,
// keeping what was gathered; LastError() then says where and why.
#pragma once

#include <cstddef>
#include <string>

#include "converter/core/limits.h"
#include "converter/core/reader.h"

namespace scrivo {

class ExcelReader {
 public:
  // `maxTextBytes` bounds the text; it is cut there.
  explicit ExcelReader(std::size_t maxTextBytes = limits::kMaxTextBytes)
      : maxTextBytes_(maxTextBytes) {}

  // cellLabels: "[R<row>]" at every row ("[R<row>C<column>]" per cell with
  // cellPerLine); cellPerLine: each cell on a line of its own; includeNumbers:
  // write numeric, boolean, error and formula cells; generalDecimals: below 0
  // General numbers show as spreadsheets show them, else with that many
  // decimals at most; listSharedStrings: leave out shared-string cells and
  // list the whole shared string table at the end instead (no labels then).
  ExtractedText Read(const InputFile& file, int cellLabels, int cellPerLine, int includeNumbers,
                     int generalDecimals, int listSharedStrings);

  const std::string& LastError() const { return error_; }

 private:
  std::size_t maxTextBytes_;
  std::string error_;
};

}  // namespace scrivo
