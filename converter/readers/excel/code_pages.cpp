#include "converter/readers/excel/code_pages.h"

#include <algorithm>
#include <string_view>

#include "platform/cp932/cp932.h"
#include "platform/unicode/single_byte_pages.h"
#include "platform/unicode/utf8.h"

namespace scrivo::excel {

EightBit EightBitForCodePage(std::uint16_t codePage) {
  switch (codePage) {
    case 1200:  // UTF-16: the 8-bit strings of Excel 97 are Latin-1
      return EightBit::kLatin1;
    case 1252:
    case 367:    // ASCII
    case 32769:  // Windows-1252 in Excel 2 to 4
      return EightBit::kWindows1252;
    case 10000:
    case 32768:  // Mac Roman in Excel 2 to 4
      return EightBit::kMacRoman;
    default:
      return EightBit::kShiftJis;
  }
}

void AppendEightBitAsUtf8(std::string& out, platform::ByteSpan bytes, EightBit set) {
  if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; })) {
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return;
  }
  if (set == EightBit::kShiftJis) {
    out += platform::cp932::ToUtf8(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return;
  }
  const int codePage = set == EightBit::kWindows1252 ? 1252
                       : set == EightBit::kMacRoman  ? 10000
                                                     : 0;
  if (const char16_t* highHalf = platform::unicode::SingleByteHighHalf(codePage)) {
    platform::unicode::AppendSingleByte(bytes, highHalf, out);
    return;
  }
  for (const std::uint8_t b : bytes) platform::unicode::AppendUtf8(out, b);  // Latin-1
}

}  // namespace scrivo::excel
