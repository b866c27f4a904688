#include "converter/spreadsheet/workbook_locale.h"

#include <array>

#include "converter/spreadsheet/format_code.h"
#include "platform/unicode/utf8.h"

namespace scrivo::spreadsheet {
namespace {

constexpr std::uint32_t kJapaneseLcid = 0x411;
constexpr int kShiftJisCharset = 128;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

// Faces with Latin names that Japanese systems set as the default font (the
// Japanese names themselves hold kana or full-width letters).
constexpr std::array<std::string_view, 8> kJapaneseFaces = {
    "ms gothic", "ms pgothic", "ms ui gothic", "ms mincho", "ms pmincho", "meiryo", "yu gothic", "yu mincho",
};

}  // namespace

bool IsJapaneseFormatCode(std::string_view code) {
  // Only codes that may hold a tag or an era letter are parsed.
  if (code.find('[') == std::string_view::npos && code.find_first_of("gG") == std::string_view::npos) return false;
  for (const Section& section : ParseFormatCode(code)) {
    if ((section.locale & 0xFFFF) == kJapaneseLcid) return true;
    for (const Token& t : section.tokens) {
      if (t.kind == TokenKind::kEraName) return true;
    }
  }
  return false;
}

bool IsJapaneseFontFace(std::string_view face) {
  for (const std::string_view known : kJapaneseFaces) {
    if (StartsWithNoCase(face, known)) return true;
  }
  if (StartsWithNoCase(face, "osaka") || StartsWithNoCase(face, "hiragino")) return true;
  std::size_t i = 0;
  while (i < face.size()) {
    const char32_t c = platform::unicode::NextCodePoint(face, i);
    // Hiragana, katakana, full-width letters (the "ＭＳ" of ＭＳ 明朝), and
    // the Yu faces, whose mincho is written in kanji alone (游明朝).
    if ((c >= 0x3041 && c <= 0x30FF) || (c >= 0xFF01 && c <= 0xFF9F) || c == U'游') return true;
  }
  return false;
}

bool WorkbookLocale::NoteFormatCode(std::string_view code) { return !japanese_ && Mark(IsJapaneseFormatCode(code)); }

bool WorkbookLocale::NoteDefaultFont(std::string_view face, int charset) {
  return !japanese_ && Mark(charset == kShiftJisCharset || IsJapaneseFontFace(face));
}

}  // namespace scrivo::spreadsheet
