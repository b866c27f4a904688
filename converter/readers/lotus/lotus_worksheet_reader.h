// Text of Lotus 1-2-3 worksheets (.wk1, .wk3, .wk4, .123 and the Japanese
// .wj2, .wj3, .12m): a flat list of records, each a 16-bit type, a 16-bit body
// length and the body, opening with a BOF record (type 0). Labels are written
// as they stand (Shift_JIS), numbers as their format byte asks; cells are laid
// out as the sheet options ask (CellWriter).
//
// Bytes that do not open with a BOF record fail ("not a Lotus worksheet: no
// BOF record"); a file cut short keeps the cells before the cut and is
// partial, or fails when it holds none.
#pragma once

#include <cstddef>

#include "converter/core/convert_options.h"
#include "converter/core/limits.h"
#include "converter/core/reader.h"

namespace scrivo {

class LotusWorksheetReader {
 public:
  explicit LotusWorksheetReader(std::size_t maxTextBytes = limits::kMaxTextBytes) : maxTextBytes_(maxTextBytes) {}

  // Uses the cell layout and includeNumbers of the sheet options.
  ReadResult Read(const InputFile& file, const SheetOptions& options) const;

 private:
  std::size_t maxTextBytes_;
};

}  // namespace scrivo
