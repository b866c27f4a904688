// The General format: a number as spreadsheets show it in a cell.
#pragma once

#include <string>

namespace scrivo::spreadsheet {

// Up to 15 significant digits, the precision spreadsheets keep, without
// trailing zeros; scientific notation (1E+20, 5.26E-14) below 0.0001 and from
// 10^15 on, where the plain form would need more digits than are kept. `fixedDecimals` of 0 or more instead prints that many
// decimals and drops the trailing zeros. NaN and infinities give "#NUM!".
std::string GeneralNumber(double value, int fixedDecimals = -1);

}  // namespace scrivo::spreadsheet
