/*
 * Turns a double into decimal significant digits with an exponent, and rounds and slices those
 * digits for display. SignificantDigits first caps the value at 15 significant digits. RoundAt and
 * RoundSignificant then cut the digit string through KeepDigits, and IntegerDigits and
 * FractionDigits read positions out of the result. Zero is always the empty digit string with
 * exponent 0.
 */
#include "converter/spreadsheet/decimal_digits.h"

#include <charconv>
#include <cmath>

namespace scrivo::spreadsheet {
namespace {

// An all-zero or empty string becomes the zero form (empty digits, exponent 0).
void TrimZeros(Digits& d) {
  const std::size_t last = d.digits.find_last_not_of('0');
  if (last == std::string::npos) {
    d.digits.clear();
    d.exponent = 0;
  } else {
    d.digits.erase(last + 1);
  }
}

// Keeps the first `keep` digits, rounding on the next one.
Digits KeepDigits(const Digits& d, long keep) {
  // Asking for at least as many digits as exist returns `d` unchanged; a negative keep returns
  // zero.
  if (keep >= static_cast<long>(d.digits.size())) return d;
  Digits out;
  if (keep < 0) return out;
  // With keep 0 and a first digit of 5 or more, the loop below does not run, so a '1' is inserted
  // one place higher. For example, 0.6 rounded at 0 decimals becomes 1.
  const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
  out.digits = d.digits.substr(0, static_cast<std::size_t>(keep));
  out.exponent = d.exponent;
  if (up) {
    long i = keep - 1;
    for (; i >= 0; --i) {
      char& c = out.digits[static_cast<std::size_t>(i)];
      if (c == '9') {
        c = '0';
      } else {
        ++c;
        break;
      }
    }
    // The carry ran off the front: 9.96 kept to 2 digits gives "00" after the carry, then "100"
    // with the exponent up by one, which trims to 10.
    if (i < 0) {
      out.digits.insert(out.digits.begin(), '1');
      ++out.exponent;
    }
  }
  TrimZeros(out);
  return out;
}

}  // namespace

Digits SignificantDigits(double value) {
  Digits d;
  value = std::fabs(value);
  if (value == 0 || !std::isfinite(value)) return d;
  char buffer[64];
  // The shortest digits that give the double back are its 15-digit rounding
  // whenever there are at most 15 of them (any such decimal names one double).
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  std::size_t e = text.find('e');
  // d[.ddd]e[+-]xx: the digits are e minus the point.
  if ((e > 1 ? e - 1 : e) > 15) {
    result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    text = std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer));
    e = text.find('e');
  }
  d.digits.push_back(text[0]);
  if (e > 2) d.digits.append(text.substr(2, e - 2));
  int exponent = 0;
  // from_chars rejects a leading '+', so it is skipped along with the 'e'.
  std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(),
                  exponent);
  d.exponent = exponent;
  TrimZeros(d);
  return d;
}

Digits RoundAt(const Digits& d, int decimals) {
  if (d.digits.empty()) return d;
  // Keeps the digits at or above 10^-decimals. For example, 0.125 ("125", exponent -1) at 2
  // decimals gives keep 2, and the third digit '5' rounds this up to "13".
  return KeepDigits(d, static_cast<long>(d.exponent) + 1 + decimals);
}

Digits RoundSignificant(const Digits& d, int count) { return KeepDigits(d, count); }

std::string IntegerDigits(const Digits& d) {
  // A value below 1 has no integer digits.
  if (d.digits.empty() || d.exponent < 0) return {};
  const std::size_t length = static_cast<std::size_t>(d.exponent) + 1;
  std::string out = d.digits.substr(0, length);
  // Digits below the last significant one are filled with zeros: "125" with exponent 4 gives
  // "12500".
  out.resize(length, '0');
  return out;
}

std::string FractionDigits(const Digits& d, int count) {
  std::string out;
  if (count <= 0) return out;
  out.reserve(static_cast<std::size_t>(count));
  for (int place = 1; place <= count; ++place) {
    // The digit for 10^-place sits at index exponent + place.
    const long index = static_cast<long>(d.exponent) + place;
    out.push_back(index >= 0 && index < static_cast<long>(d.digits.size())
                      ? d.digits[static_cast<std::size_t>(index)]
                      : '0');
  }
  return out;
}

}  // namespace scrivo::spreadsheet
