// The Excel XML spreadsheet reader on arbitrary bytes. The first byte sets the
// options (bit 0 row labels, bit 1 one cell per line, bit 2 no numbers); the
// rest is the document.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "converter/readers/spreadsheetml/spreadsheetml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t options = data[0];
  std::vector<std::uint8_t> bytes(data + 1, data + size);
  scrivo::SheetOptions sheet;
  sheet.cells.labels = options & 1;
  sheet.cells.perLine = (options >> 1) & 1;
  sheet.includeNumbers = !((options >> 2) & 1);
  (void)scrivo::SpreadsheetMlReader().Read(scrivo::InputFile::FromBytes("fuzz.xml", std::move(bytes)), sheet);
  return 0;
}
