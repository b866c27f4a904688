// The 8-bit character sets of workbooks: Excel 97 and later store 8-bit
// strings as Latin-1 (UTF-16 with the high bytes dropped); Excel 5 and older
// store the bytes of the code page their CODEPAGE record names.
#pragma once

#include <cstdint>
#include <string>

#include "platform/bytes/byte_reader.h"

namespace scrivo::excel {

// A Windows code page number; any single-byte page platform::unicode holds
// may stand here besides the ones named.
enum class EightBit : std::uint16_t {
  // No CODEPAGE record: each string is Shift_JIS when it reads as Japanese
  // (see ReadsAsJapanese), else Windows-1252.
  kGuess = 0,
  kShiftJis = 932,
  kLatin1 = 1200,  // the compressed strings of Excel 97
  kWindows1252 = 1252,
  kMacRoman = 10000,
};

// The character set of a CODEPAGE record's value. A code page this reader
// has no table for is read as Shift_JIS, the working code page of the system.
EightBit EightBitForCodePage(std::uint16_t codePage);

// True when 8-bit text reads as valid Shift_JIS holding kana or kanji, and
// that reading speaks for itself at least as well as the Windows-1252 one
// (the weights of the plain-text detection): "東京" and "あ" are Japanese,
// "Crème" (whose "è m" is a rare kanji in Shift_JIS) and "Ýaü×ó·" are not.
bool ReadsAsJapanese(platform::ByteSpan bytes);

// Appends 8-bit text as UTF-8; a byte or pair the set does not define becomes U+FFFD.
void AppendEightBitAsUtf8(std::string& out, platform::ByteSpan bytes, EightBit set);

}  // namespace scrivo::excel
