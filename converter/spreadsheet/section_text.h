// One section of a format code applied to a value (inside the formatter).
#pragma once

#include <string>

#include "converter/spreadsheet/format_code.h"

namespace scrivo::spreadsheet {

// A number section for a value of 0 or more (the caller places a sign):
// digits, thousands, percent, scaling, scientific, fractions, literals.
// `generalDecimals` as for FormatNumber, used by General and '@'.
// `allZero` tells whether every digit shown is 0 (no sign for -0.00).
std::string NumberSectionText(const Section& section, double value, int generalDecimals,
                              bool& allZero);

// A date or time section for a serial day number (1900 system).
std::string DateSectionText(const Section& section, double serial);

}  // namespace scrivo::spreadsheet
