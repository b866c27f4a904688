#include "converter/readers/excel/code_pages.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/cp932/cp932.h"
#include "platform/unicode/utf8.h"

namespace scrivo::excel {
namespace {

// Mac OS Roman, bytes 0x80..0xFF.
constexpr std::array<char16_t, 128> kMacRoman = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

}  // namespace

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
  for (const std::uint8_t b : bytes) {
    if (b < 0x80) {
      out += static_cast<char>(b);
      continue;
    }
    switch (set) {
      case EightBit::kWindows1252:
        platform::unicode::AppendUtf8(out, platform::unicode::Windows1252ToUnicode(b));
        break;
      case EightBit::kMacRoman:
        platform::unicode::AppendUtf8(out, kMacRoman[b - 0x80u]);
        break;
      default:
        platform::unicode::AppendUtf8(out, b);
        break;
    }
  }
}

}  // namespace scrivo::excel
