// The Excel reader on arbitrary bytes. The first byte sets the options (bit 0
// row labels, bit 1 one cell per line, bit 2 shared-string list, bit 3 no
// numbers, bit 4 General with two decimals instead of as cells show it); the
// rest is the file: a compound file or a bare record stream.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "converter/readers/excel/excel_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t options = data[0];
  std::vector<std::uint8_t> bytes(data + 1, data + size);
  scrivo::SheetOptions sheet;
  sheet.cells.labels = options & 1;
  sheet.cells.perLine = (options >> 1) & 1;
  sheet.listSharedStrings = (options >> 2) & 1;
  sheet.includeNumbers = !((options >> 3) & 1);
  sheet.generalDecimals = (options & 0x10) ? 2 : -1;
  (void)scrivo::ExcelReader().Read(scrivo::InputFile::FromBytes("fuzz.xls", std::move(bytes)), sheet);
  return 0;
}
