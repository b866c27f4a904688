#include "platform/unicode/symbol_font.h"

#include <gtest/gtest.h>

namespace platform::unicode {
namespace {

TEST(SymbolFont, CodesOfSymbolAndOtherFonts) {
  struct Case {
    const char* font;
    char32_t code;
    char32_t character;
  };
  const Case cases[] = {
      {"Symbol", 0xF061, U'α'},  {"Symbol", 0x61, U'α'},   {"SYMBOL", 0xF057, U'Ω'},
      {"Symbol", 0xF0AE, U'→'},  {"Symbol", 0xF0DE, U'⇒'}, {"Symbol", 0xF0B9, U'≠'},
      {"Symbol", 0xF0E5, U'∑'},  {"Symbol", 0xF0F2, U'∫'}, {"Symbol", 0xF0FE, U'⎭'},
      {"Symbol", 0xF022, U'∀'},  {"Symbol", 0xF0A0, U'€'}, {"Symbol", 0xF0D3, U'©'},
      // Codes without a character, and codes outside the font's range, stay.
      {"Symbol", 0xF0F0, 0xF0F0}, {"Symbol", 0xF080, 0xF080}, {"Symbol", 0x0391, 0x0391},
      {"Symbol", 0xF120, 0xF120},
      // Other fonts keep their codes: a symbol font's private-use character.
      {"Wingdings", 0xF04A, 0xF04A}, {"Arial", 0x00A9, U'©'}, {"Symbol MT", 0xF061, 0xF061}, {"", 0xF061, 0xF061},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<std::uint32_t>(SymbolCharacter(c.font, c.code)), static_cast<std::uint32_t>(c.character))
        << c.font << " " << std::hex << static_cast<std::uint32_t>(c.code);
  }
  EXPECT_EQ(SymbolFontCharacter(0x1F), U'\0');
  EXPECT_EQ(SymbolFontCharacter(0xFF), U'\0');
}

TEST(SymbolFont, TextInTheSymbolFont) {
  struct Case {
    std::string_view text, expected;
  };
  const Case cases[] = {
      {"\uF061\uF062 = \uF070r\uF0B2", "αβ = πr″"},
      {"plain and 日本 stay", "plain and 日本 stay"},
      {"\uF04A\uF0F0\uF100", "ϑ\uF0F0\uF100"},
      {"cut \xEF\x80", "cut \xEF\x80"},
      {"\uE000\uFFFD", "\uE000\uFFFD"},
  };
  for (const Case& c : cases) {
    std::string out = "<";
    AppendSymbolFontText(out, c.text);
    EXPECT_EQ(out, "<" + std::string(c.expected)) << c.text;
  }
}

}  // namespace
}  // namespace platform::unicode
