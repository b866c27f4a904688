// The whole PDF reader on arbitrary bytes, in reading order and in content
// order, for Unicode and for Shift_JIS output (chosen by the last byte), and
// the embedded-font parsers on the same bytes.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "converter/readers/pdf/embedded_fonts.h"
#include "converter/readers/pdf/pdf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::uint8_t mode = size ? data[size - 1] : 0;
  scrivo::pdf::PdfTextOptions options;
  options.contentOrder = (mode & 1) != 0;
  options.unicode = (mode & 2) == 0;
  const auto file = scrivo::InputFile::FromBytes("fuzz.pdf", std::vector<std::uint8_t>(data, data + size));
  (void)scrivo::pdf::PdfReader().Read(file, {}, 0, options);
  (void)scrivo::pdf::TrueTypeGlyphUnicode(std::span<const std::uint8_t>(data, size));
  (void)scrivo::pdf::Type1BuiltInEncoding(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
