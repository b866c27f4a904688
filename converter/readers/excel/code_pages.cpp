/*
 * Chooses the 8-bit character set for a workbook's code page and converts 8-bit strings to UTF-8.
 * When the set is kGuess, it scores the bytes as Shift_JIS and as Windows-1252 and picks the
 * better reading.
 */
#include "converter/readers/excel/code_pages.h"

#include <algorithm>
#include <string_view>

#include "converter/encoding/japanese_encodings.h"
#include "platform/cp932/cp932.h"
#include "platform/unicode/single_byte_pages.h"
#include "platform/unicode/utf8.h"

namespace scrivo::excel {
namespace {

// Setting bit 0x20 folds ASCII capitals to lower case, so one range test covers both.
bool IsAsciiLetter(std::uint8_t b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }

// Hiragana and katakana, CJK extension A, the unified ideographs and the compatibility ideographs.
bool IsKanaOrKanji(char32_t c) {
  return (c >= 0x3041 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF);
}

}  // namespace

// Code pages with a known single-byte table map to the EightBit of the same number; any other code
// page falls back to Shift_JIS.
EightBit EightBitForCodePage(std::uint16_t codePage) {
  switch (codePage) {
    case 1200:  // UTF-16: the 8-bit strings of Excel 97 are Latin-1
      return EightBit::kLatin1;
    case 367:    // ASCII
    case 32769:  // Windows-1252 in Excel 2 to 4
      return EightBit::kWindows1252;
    case 32768:  // Mac Roman in Excel 2 to 4
      return EightBit::kMacRoman;
    default:
      if (platform::unicode::SingleByteHighHalf(codePage)) return static_cast<EightBit>(codePage);
      return EightBit::kShiftJis;
  }
}

// The bytes must first decode fully as CP932 with at least one kana or kanji, or the answer is no.
// The same high bytes are then scored as Windows-1252, noting whether each sits beside an ASCII
// letter. A tie goes to Japanese.
bool ReadsAsJapanese(platform::ByteSpan bytes) {
  int japanese = 0;
  bool kanaOrKanji = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const std::uint8_t b = bytes[i];
    if (b < 0x80 || (b >= 0xA1 && b <= 0xDF)) continue;  // ASCII, half-width katakana
    // A byte that is no lead byte, or a lead byte at the very end, rules Shift_JIS out.
    if (!platform::cp932::IsLeadByte(b) || i + 1 >= bytes.size()) return false;
    const auto unit = platform::cp932::DecodeCode(static_cast<std::uint16_t>(b << 8 | bytes[++i]));
    if (!unit) return false;
    kanaOrKanji = kanaOrKanji || IsKanaOrKanji(*unit);
    japanese += encoding::CharacterPoints(*unit, false);
  }
  if (!kanaOrKanji) return false;
  const char16_t* western = platform::unicode::SingleByteHighHalf(1252);
  int points = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] < 0x80) continue;
    const bool beside = (i > 0 && IsAsciiLetter(bytes[i - 1])) || (i + 1 < bytes.size() && IsAsciiLetter(bytes[i + 1]));
    points += encoding::CharacterPoints(western[bytes[i] - 0x80], beside);
  }
  return japanese >= points;
}

void AppendEightBitAsUtf8(std::string& out, platform::ByteSpan bytes, EightBit set) {
  // Pure ASCII is copied unchanged and never guessed about.
  if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b < 0x80; })) {
    out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return;
  }
  if (set == EightBit::kGuess) set = ReadsAsJapanese(bytes) ? EightBit::kShiftJis : EightBit::kWindows1252;
  if (set == EightBit::kShiftJis) {
    out += platform::cp932::ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return;
  }
  // Latin-1 has no table lookup and falls through to the per-byte loop.
  if (set != EightBit::kLatin1) {
    if (const char16_t* highHalf = platform::unicode::SingleByteHighHalf(static_cast<int>(set))) {
      platform::unicode::AppendSingleByte(bytes, highHalf, out);
      return;
    }
  }
  // Each byte becomes the code point of the same value, U+0000 to U+00FF.
  for (const std::uint8_t b : bytes) platform::unicode::AppendUtf8(out, b);  // Latin-1
}

}  // namespace scrivo::excel
