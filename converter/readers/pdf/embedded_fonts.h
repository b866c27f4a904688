// What the text reader needs from embedded font programs: the Unicode of each
// glyph of a TrueType font (its 'cmap' table, reversed) and the built-in
// encoding of a Type 1 font (its "dup code /name put" lines). Both read
// bounded, untrusted bytes and give an empty result on anything malformed.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scrivo::pdf {

// Entry g is the Unicode of glyph g (0 for none), from the font's Unicode
// cmap subtable (format 4 or 12); empty when the font has none.
std::vector<char32_t> TrueTypeGlyphUnicode(std::span<const std::uint8_t> font);

// Glyph names of codes 0..255 from a Type 1 font's cleartext part; all empty
// when it uses StandardEncoding or has no encoding.
std::array<std::string, 256> Type1BuiltInEncoding(std::string_view font);

}  // namespace scrivo::pdf
