// The OpenDocument reader on arbitrary bytes. The first byte sets the
// worksheet options (bit 0 row labels, bit 1 one cell per line, bit 2 no
// numbers); the rest is the file: a package (zip) or a flat XML document.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "converter/readers/odf/odf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t options = data[0];
  std::vector<std::uint8_t> bytes(data + 1, data + size);
  // A small text budget, so that repeats and spaces reach it quickly.
  scrivo::SheetOptions sheets;
  sheets.cells.labels = (options & 1) != 0;
  sheets.cells.perLine = ((options >> 1) & 1) != 0;
  sheets.includeNumbers = ((options >> 2) & 1) == 0;
  (void)scrivo::OdfReader(std::size_t{1} << 20, std::size_t{64} << 20)
      .Read(scrivo::InputFile::FromBytes("fuzz.odt", std::move(bytes)), sheets);
  return 0;
}
