// The text of a Lotus 1-2-3 number cell as its format byte asks for it:
// bits 4..6 the kind (fixed, scientific, currency, percent, special), bits
// 0..3 the digit count or, for the special kind, the date form.
#pragma once

#include <cstdint>
#include <string>

namespace scrivo {

// Shift_JIS text; empty for the hidden-text form and for a value that is not
// a number.
std::string FormatNumber(std::uint8_t format, double value);

}  // namespace scrivo
