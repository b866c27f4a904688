// The whole PDF reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "converter/readers/pdf/pdf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto file = scrivo::InputFile::FromBytes("fuzz.pdf", std::vector<std::uint8_t>(data, data + size));
  (void)scrivo::pdf::PdfReader().Read(file);
  return 0;
}
