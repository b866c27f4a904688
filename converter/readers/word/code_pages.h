// The 8-bit code pages of RTF and of older Word and Write files, turned into
// UTF-8: the single-byte Windows, DOS and Mac pages these files name (the
// platform's tables), and Shift_JIS (code page 932) through the platform's
// converter.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/unicode/single_byte_pages.h"

namespace scrivo::word {

using ByteSpan = std::span<const std::uint8_t>;

inline constexpr int kShiftJisCodePage = 932;
inline constexpr int kWesternCodePage = 1252;

using platform::unicode::AppendSingleByte;
using platform::unicode::SingleByteHighHalf;

// True when the bytes read as Shift_JIS: every byte above 0x7F is half-width
// katakana or part of a defined double-byte character, and there is at least
// one double-byte character.
bool LooksLikeShiftJis(ByteSpan bytes);

// Text of an 8-bit word processor file as UTF-8: Shift_JIS when `shiftJis`,
// Windows-1252 otherwise.
std::string LegacyTextToUtf8(ByteSpan bytes, bool shiftJis);

}  // namespace scrivo::word
