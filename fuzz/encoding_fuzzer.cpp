// Detection and every decoder/encoder on arbitrary bytes, plus the whole
// plain-text path of the converter.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "converter/core/plain_text_reader.h"
#include "converter/encoding/japanese_encodings.h"
#include "platform/cp932/cp932.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace enc = scrivo::encoding;
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)enc::DetectEncoding(bytes);
  (void)enc::JisToSjis(bytes);
  (void)enc::EucToSjis(bytes);
  (void)enc::Utf8ToUtf16(bytes);
  (void)enc::ToEuc(text);
  (void)enc::ToJis(text);
  (void)platform::cp932::ToUtf8(text);
  const auto file = scrivo::InputFile::FromBytes("fuzz.txt", {data, data + size});
  for (int code = 0; code <= 5; ++code) (void)scrivo::ReadPlainText(file, code, 1);
  return 0;
}
