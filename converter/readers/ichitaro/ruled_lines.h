// Ruled-line characters of Ichitaro block documents: the byte after an FD code
// chooses a box-drawing character.
#pragma once

#include <cstdint>

namespace scrivo::ichitaro {

// The Shift_JIS pair (lead << 8 | trail) for the byte after FD; the middle dot
// 81 45 for bytes that name no line.
std::uint16_t RuledLineChar(std::uint8_t code);

}  // namespace scrivo::ichitaro
