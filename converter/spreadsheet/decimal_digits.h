// A double as decimal digits, rounded the way spreadsheets display numbers:
// first to the 15 significant digits a double holds, then to the requested
// place with exact halves going away from zero (2.5 -> 3, 0.125 -> 0.13).
#pragma once

#include <string>

namespace scrivo::spreadsheet {

// The magnitude of a finite value as significant digits and a decimal
// exponent: |value| = 0.d1d2d3... x 10^(exponent + 1), so "125", -1 is 0.125.
// Zero gives empty digits.
struct Digits {
  std::string digits;  // no leading or trailing zeros
  int exponent = 0;    // of the first digit
};

// The 15-significant-digit form of |value| (finite).
Digits SignificantDigits(double value);

// `d` rounded to keep the digits down to 10^-decimals (decimals may be
// negative), halves away from zero. The result may gain a digit (9.96 -> 10.0).
Digits RoundAt(const Digits& d, int decimals);

// `d` rounded to `count` significant digits (count >= 1).
Digits RoundSignificant(const Digits& d, int count);

// The integer part of `d` as digits, "" when it is zero.
std::string IntegerDigits(const Digits& d);
// The first `count` digits after the decimal point, zero-filled.
std::string FractionDigits(const Digits& d, int count);

}  // namespace scrivo::spreadsheet
