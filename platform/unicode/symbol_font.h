// The Symbol font's codes as Unicode characters (Greek letters, arrows,
// mathematical signs), for the word processors that store a character as a
// code of a symbol font: docx w:sym, a Word document's symbol characters and
// runs set in Symbol, whose codes are the bytes 0x20..0xFF or the private-use
// characters U+F020..U+F0FF that Windows gives them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::unicode {

// The character Symbol's code `code` (0x20..0xFF) stands for; 0 where the
// font has none (the unused codes and the bracket and arrow extenders).
char32_t SymbolFontCharacter(std::uint8_t code);

// True for the font named "Symbol" (any case).
bool IsSymbolFont(std::string_view font);

// The character a code of font `font` gives: for Symbol, the character of its
// code (as a byte or as U+F0xx) where it has one; for any other font, and for
// Symbol's codes without a character, the code itself, so that another
// symbol font (Wingdings, Webdings) keeps its private-use character.
char32_t SymbolCharacter(std::string_view font, char32_t code);

// Appends UTF-8 text set in the Symbol font, its private-use codes
// (U+F020..U+F0FF) turned into their characters; other characters stay.
void AppendSymbolFontText(std::string& out, std::string_view utf8);

}  // namespace platform::unicode
