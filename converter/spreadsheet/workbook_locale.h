// Which system a workbook was made on, as far as the built-in number formats
// care: the short date (14) and the date with time (22) are not stored in
// the file but shown as the system shows them, yyyy/mm/dd on a Japanese one.
// The workbook never names its system; these are the signs of a Japanese
// one: a COUNTRY record of 81 (Japan), code page 932, a format code with a
// Japanese era or a Japanese locale tag ([$-411]), a Japanese default font
// (its character set 128, Shift_JIS, or a Japanese face such as
// "ＭＳ Ｐゴシック" or "Meiryo"). Without any of them the standard's forms hold.
#pragma once

#include <cstdint>
#include <string_view>

namespace scrivo::spreadsheet {

enum class BuiltInLocale : std::uint8_t { kStandard, kJapanese };

class WorkbookLocale {
 public:
  // Each returns true when the sign made the workbook Japanese just now
  // (a reader that cached formats drops them).
  bool NoteCountry(int country) { return Mark(country == 81); }
  bool NoteCodePage(int codePage) { return Mark(codePage == 932); }
  // A format code the workbook defines (UTF-8).
  bool NoteFormatCode(std::string_view code);
  // The workbook's first font: its face (UTF-8) and character set (-1 when
  // the file gives none).
  bool NoteDefaultFont(std::string_view face, int charset);

  bool Japanese() const { return japanese_; }
  BuiltInLocale Locale() const { return japanese_ ? BuiltInLocale::kJapanese : BuiltInLocale::kStandard; }

 private:
  bool Mark(bool sign) {
    if (!sign || japanese_) return false;
    japanese_ = true;
    return true;
  }

  bool japanese_ = false;
};

// True for a code with a Japanese era (g, gg, ggg) or a Japanese locale tag.
bool IsJapaneseFormatCode(std::string_view code);
// True for a font face Japanese systems use by default.
bool IsJapaneseFontFace(std::string_view face);

}  // namespace scrivo::spreadsheet
