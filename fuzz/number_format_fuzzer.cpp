// The spreadsheet number formatter on arbitrary format codes and values. The
// first 8 bytes are the value (an IEEE double, little-endian: NaN, infinities
// and 10^300 included), the next byte the 1904 flag (bit 0) and General with
// fixed decimals (bits 1..3 give 0..6, 7 = as cells show it); the rest is the code.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "converter/spreadsheet/number_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 9) return 0;
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = bits << 8 | data[i];
  double value;
  std::memcpy(&value, &bits, sizeof value);
  const bool date1904 = data[8] & 1;
  const int decimals = (data[8] >> 1) & 7;
  const std::string_view code(reinterpret_cast<const char*>(data + 9), size - 9);
  (void)scrivo::spreadsheet::FormatNumber(code, value, date1904, decimals == 7 ? -1 : decimals);
  (void)scrivo::spreadsheet::BuiltInFormatCode(data[8] >> 1, (data[8] & 1) ? scrivo::spreadsheet::BuiltInLocale::kJapanese
                                                                            : scrivo::spreadsheet::BuiltInLocale::kStandard);
  return 0;
}
