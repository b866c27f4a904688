#include "converter/spreadsheet/general_number.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "converter/spreadsheet/decimal_digits.h"
#include "platform/numbers/printf_digits.h"

namespace scrivo::spreadsheet {
namespace {

// The digits a spreadsheet keeps of a number; beyond them a double holds
// binary noise (0.1 + 0.2 is 0.30000000000000004).
constexpr int kSignificant = 15;
// Plain notation for 10^kSmallestPlain <= |value| < 10^(kLargestPlain + 1).
constexpr int kSmallestPlain = -4;
constexpr int kLargestPlain = kSignificant - 1;
// More decimals than this say nothing more about a double.
constexpr int kMaxFixedDecimals = 30;

std::string Plain(const Digits& d) {
  std::string text = IntegerDigits(d);
  if (text.empty()) text = "0";
  const int decimals = static_cast<int>(d.digits.size()) - d.exponent - 1;
  if (decimals > 0) {
    text += '.';
    text += FractionDigits(d, decimals);
  }
  return text;
}

std::string Scientific(const Digits& d) {
  std::string text(1, d.digits[0]);
  if (d.digits.size() > 1) {
    text += '.';
    text.append(d.digits, 1);
  }
  text += d.exponent < 0 ? "E-" : "E+";
  const std::string exponent = std::to_string(std::abs(d.exponent));
  if (exponent.size() < 2) text += '0';
  return text + exponent;
}

// The old fixed-decimals rule: printf's %.Nf without the zeros ending the fraction.
std::string FixedDecimals(double value, int decimals) {
  std::string text;
  platform::AppendFixed(text, value, std::clamp(decimals, 0, kMaxFixedDecimals));
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";  // a tiny negative rounds to zero, without a sign
  return text;
}

}  // namespace

std::string GeneralNumber(double value, int fixedDecimals) {
  if (!std::isfinite(value)) return "#NUM!";
  if (fixedDecimals >= 0) return FixedDecimals(value, fixedDecimals);
  // Whole numbers that fit the cell, the usual case, need no digit rounding.
  if (std::fabs(value) < 1e15 && value == std::trunc(value)) {
    char buffer[24];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value)).ptr;
    return std::string(buffer, end);
  }
  const Digits exact = SignificantDigits(value);
  if (exact.digits.empty()) return "0";
  Digits shown = RoundSignificant(exact, kSignificant);
  std::string text;
  if (shown.exponent >= kSmallestPlain && shown.exponent <= kLargestPlain) {
    // The integer part is never rounded away while it fits the cell.
    shown = RoundAt(exact, std::max(0, kSignificant - 1 - shown.exponent));
    if (shown.exponent > kLargestPlain) shown = RoundSignificant(exact, kSignificant);
  }
  if (shown.digits.empty()) return "0";
  text = shown.exponent >= kSmallestPlain && shown.exponent <= kLargestPlain ? Plain(shown)
                                                                             : Scientific(shown);
  return value < 0 ? "-" + text : text;
}

}  // namespace scrivo::spreadsheet
