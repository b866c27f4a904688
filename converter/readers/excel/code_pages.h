// The 8-bit character sets of workbooks: Excel 97 and later store 8-bit
// strings as Latin-1 (UTF-16 with the high bytes dropped); Excel 5 and older
// store the bytes of the code page their CODEPAGE record names.
#pragma once

#include <cstdint>
#include <string>

#include "platform/bytes/byte_reader.h"

namespace scrivo::excel {

enum class EightBit { kLatin1, kShiftJis, kWindows1252, kMacRoman };

// The character set of a CODEPAGE record's value. A code page this reader
// does not know is read as Shift_JIS, the working code page of the system.
EightBit EightBitForCodePage(std::uint16_t codePage);

// Appends 8-bit text as UTF-8; a byte or pair the set does not define becomes U+FFFD.
void AppendEightBitAsUtf8(std::string& out, platform::ByteSpan bytes, EightBit set);

}  // namespace scrivo::excel
