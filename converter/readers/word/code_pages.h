// The 8-bit code pages of RTF and of older Word and Write files, turned into
// UTF-8: the single-byte Windows, DOS and Mac pages these files name, and
// Shift_JIS (code page 932) through the platform's converter.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace scrivo::word {

using ByteSpan = std::span<const std::uint8_t>;

inline constexpr int kShiftJisCodePage = 932;
inline constexpr int kWesternCodePage = 1252;

// The characters of bytes 0x80..0xFF of a single-byte code page (U+FFFD where
// the page leaves a byte undefined), or null for a page this reader does not
// know or that is no single-byte page.
const char16_t* SingleByteHighHalf(int codePage);

// Appends single-byte text as UTF-8; `highHalf` comes from SingleByteHighHalf.
void AppendSingleByte(ByteSpan bytes, const char16_t* highHalf, std::string& out);

// True when the bytes read as Shift_JIS: every byte above 0x7F is half-width
// katakana or part of a defined double-byte character, and there is at least
// one double-byte character.
bool LooksLikeShiftJis(ByteSpan bytes);

// Text of an 8-bit word processor file as UTF-8: Shift_JIS when `shiftJis`,
// Windows-1252 otherwise.
std::string LegacyTextToUtf8(ByteSpan bytes, bool shiftJis);

}  // namespace scrivo::word
