// Text of Lotus 1-2-3 worksheets (.wk1, .wk3, .wk4, .123 and the Japanese
// .wj2, .wj3, .12m): a flat list of records, each a 16-bit type, a 16-bit body
// length and the body. Labels are written as they stand, numbers as their
// format byte asks; cells are placed with tabs, one line per row, or one line
// per cell, optionally marked with row and cell labels.
#pragma once

#include <cstdint>
#include <string>

#include "converter/core/reader.h"

namespace scrivo {

class LotusWorksheetReader {
 public:
  // Never fails: a file without cell records gives an empty text.
  ExtractedText Read(const InputFile& file, int cellLabels, int cellPerLine, int includeNumbers);

  // Appends what places the next cell (row r, column c, both from 0) to
  // `out`: a line break, the row or cell label, the tabs up to the column.
  // Returns the number of bytes appended.
  std::size_t CellPosition(std::string& out, int row, int column);

 private:
  int cellLabels_ = 0;
  int cellPerLine_ = 0;
  int currentRow_ = -1;
  int currentColumn_ = -1;
};

}  // namespace scrivo
