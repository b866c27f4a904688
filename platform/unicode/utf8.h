// UTF-8 building and checking for the converter's Unicode text: code points
// and UTF-16 units appended as UTF-8, validation, and repair of invalid
// sequences into U+FFFD.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::unicode {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Writes one code point at `out` (room for four bytes) and returns its length;
// surrogates and values above U+10FFFF become U+FFFD.
inline std::size_t EncodeUtf8(char32_t cp, char* out) {
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacementCharacter;
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

// Appends one code point, as EncodeUtf8 writes it.
void AppendUtf8(std::string& out, char32_t cp);

// Appends UTF-16 text; a lone surrogate becomes U+FFFD. Pairs split across two
// calls are not joined: hand over whole texts.
void AppendUtf16AsUtf8(std::string& out, std::u16string_view text);

// Decodes one character at `text[i]`, advancing `i` past it. An invalid or cut
// sequence (overlong, surrogate, above U+10FFFF, stray continuation byte)
// yields U+FFFD and advances by one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& i);

// True when the whole text is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// The text with every invalid sequence replaced by U+FFFD; a valid text is
// returned as it is (moved, not copied).
std::string RepairUtf8(std::string text);

// Windows-1252 byte -> Unicode; the five undefined bytes map to their C1 code
// points, as Windows' own conversion does.
char32_t Windows1252ToUnicode(std::uint8_t byte);

}  // namespace platform::unicode
