// Glyph names and the simple-font encodings in Unicode: the Adobe Glyph List
// with its uniXXXX / uXXXX[XX] forms and ligature and suffix rules, the
// ZapfDingbats glyph names, and the Standard, MacRoman, WinAnsi, Symbol and
// ZapfDingbats code vectors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace scrivo::pdf {

enum class BaseEncoding : std::uint8_t { kStandard, kMacRoman, kWinAnsi, kSymbol, kZapfDingbats };

// Appends the UTF-8 text of a glyph name (without "/"); false, appending
// nothing, when the name means nothing (.notdef, g123, an unknown name).
bool AppendGlyphNameText(std::string_view name, std::string& out);
// The same for the ZapfDingbats names ("a71" is U+25A0), which mean
// something in that font only.
bool AppendDingbatsGlyphText(std::string_view name, std::string& out);
// Unicode of code 0..255 in a base encoding; 0 when the code has no glyph.
char32_t EncodingUnicode(BaseEncoding encoding, std::uint8_t code);

}  // namespace scrivo::pdf
