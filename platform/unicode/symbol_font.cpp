/*
 * Maps the Symbol font's codes to Unicode through one table indexed by code minus 0x20.
 * SymbolCharacter accepts a code as a byte or in its U+F0xx private-use form. AppendSymbolFontText
 * scans UTF-8 for the three-byte U+F000..U+F0FF sequences, decodes each, maps it through
 * SymbolCharacter and copies the text around it unchanged.
 */
#include "platform/unicode/symbol_font.h"

#include <array>

#include "platform/unicode/utf8.h"

namespace platform::unicode {
namespace {

// Codes 0x20..0xFF; 0 for none. Where Adobe's table gives a look-alike (U+2206
// increment, U+2126 ohm, U+00B5 micro), the Greek letter is taken.
constexpr std::array<char32_t, 0xE0> kSymbol = {
    // 0x20
    U' ', U'!', U'∀', U'#', U'∃', U'%', U'&', U'∋', U'(', U')', U'∗', U'+', U',', U'−', U'.', U'/',
    // 0x30
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    // 0x40
    U'≅', U'Α', U'Β', U'Χ', U'Δ', U'Ε', U'Φ', U'Γ', U'Η', U'Ι', U'ϑ', U'Κ', U'Λ', U'Μ', U'Ν', U'Ο',
    // 0x50
    U'Π', U'Θ', U'Ρ', U'Σ', U'Τ', U'Υ', U'ς', U'Ω', U'Ξ', U'Ψ', U'Ζ', U'[', U'∴', U']', U'⊥', U'_',
    // 0x60
    0, U'α', U'β', U'χ', U'δ', U'ε', U'φ', U'γ', U'η', U'ι', U'ϕ', U'κ', U'λ', U'μ', U'ν', U'ο',
    // 0x70
    U'π', U'θ', U'ρ', U'σ', U'τ', U'υ', U'ϖ', U'ω', U'ξ', U'ψ', U'ζ', U'{', U'|', U'}', U'∼', 0,
    // 0x80, 0x90: unused
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xA0
    U'€', U'ϒ', U'′', U'≤', U'⁄', U'∞', U'ƒ', U'♣', U'♦', U'♥', U'♠', U'↔', U'←', U'↑', U'→', U'↓',
    // 0xB0
    U'°', U'±', U'″', U'≥', U'×', U'∝', U'∂', U'•', U'÷', U'≠', U'≡', U'≈', U'…', 0, U'⎯', U'↵',
    // 0xC0
    U'ℵ', U'ℑ', U'ℜ', U'℘', U'⊗', U'⊕', U'∅', U'∩', U'∪', U'⊃', U'⊇', U'⊄', U'⊂', U'⊆', U'∈', U'∉',
    // 0xD0
    U'∠', U'∇', U'®', U'©', U'™', U'∏', U'√', U'⋅', U'¬', U'∧', U'∨', U'⇔', U'⇐', U'⇑', U'⇒', U'⇓',
    // 0xE0
    U'◊', U'〈', U'®', U'©', U'™', U'∑', U'⎛', U'⎜', U'⎝', U'⎡', U'⎢', U'⎣', U'⎧', U'⎨', U'⎩', U'⎪',
    // 0xF0
    0, U'〉', U'∫', U'⌠', U'⎮', U'⌡', U'⎞', U'⎟', U'⎠', U'⎤', U'⎥', U'⎦', U'⎫', U'⎬', U'⎭', 0,
};

}  // namespace

// Codes under 0x20 give 0; 0xFF indexes the table's last entry, 0xDF.
char32_t SymbolFontCharacter(std::uint8_t code) { return code < 0x20 ? 0 : kSymbol[code - 0x20]; }

// Folds only ASCII letters: "SYMBOL" matches, "Symbol " with a trailing space does not.
bool IsSymbolFont(std::string_view font) {
  constexpr std::string_view kName = "symbol";
  if (font.size() != kName.size()) return false;
  for (std::size_t i = 0; i < font.size(); ++i) {
    char c = font[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kName[i]) return false;
  }
  return true;
}

char32_t SymbolCharacter(std::string_view font, char32_t code) {
  if (!IsSymbolFont(font)) return code;
  const bool byte = code >= 0x20 && code <= 0xFF;
  const bool privateUse = code >= 0xF020 && code <= 0xF0FF;
  if (!byte && !privateUse) return code;
  // Only the low byte is used, so U+F061 and 0x61 give the same character. Where the table holds 0
  // (U+F080, say), the code comes back unchanged.
  const char32_t mapped = SymbolFontCharacter(static_cast<std::uint8_t>(code & 0xFF));
  return mapped != 0 ? mapped : code;
}

void AppendSymbolFontText(std::string& out, std::string_view utf8) {
  // U+F000..U+F0FF are EF 80 80 .. EF 83 BF; nothing else starts EF 80..83.
  const auto byte = [utf8](std::size_t k) { return static_cast<unsigned char>(utf8[k]); };
  std::size_t done = 0;
  // The loop stops once fewer than three bytes remain from i; after a match, i moves past the
  // sequence before the next search.
  for (std::size_t i = utf8.find('\xEF'); i != std::string_view::npos && i + 2 < utf8.size();
       i = utf8.find('\xEF', i + 1)) {
    if (byte(i + 1) < 0x80 || byte(i + 1) > 0x83 || (byte(i + 2) & 0xC0) != 0x80) continue;
    // EF 81 A1 gives (0x01 << 6) | 0x21 = 0x61, so U+F061. U+F000..U+F01F decode too and come back
    // unchanged from SymbolCharacter.
    const char32_t code = 0xF000 | (char32_t{byte(i + 1) & 0x3Fu} << 6) | (byte(i + 2) & 0x3Fu);
    out.append(utf8, done, i - done);
    AppendUtf8(out, SymbolCharacter("Symbol", code));
    done = i + 3;
    i += 2;
  }
  out.append(utf8, done);
}

}  // namespace platform::unicode
