// The OASYS extended-character rows 0x28..0x2F, 94 entries each (second byte
// 0x21..0x7E). An entry is two output bytes: usually one Shift_JIS character,
// sometimes two ASCII characters ("1)", "10"); a zero first byte means the
// character has no text form.
#pragma once

#include <array>
#include <cstdint>

namespace scrivo::oasys {

inline constexpr int kFirstExtendedRow = 0x28;
inline constexpr int kExtendedRows = 8;
inline constexpr int kExtendedColumns = 94;

using ExtendedCharTable = std::array<std::array<std::uint16_t, kExtendedColumns>, kExtendedRows>;
extern const ExtendedCharTable kExtendedChars;

// The entry of row 0x28..0x2F at position 0..93; 0 outside the table.
std::uint16_t ExtendedChar(int row, int position);

}  // namespace scrivo::oasys
