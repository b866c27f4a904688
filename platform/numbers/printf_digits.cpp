#include "platform/numbers/printf_digits.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace platform {
namespace {

constexpr int kMaxPrecision = 60;
// Room for the largest double in fixed form (309 digits) plus the precision.
using Buffer = std::array<char, 400>;

void AppendChars(std::string& out, double value, std::chars_format style, int precision) {
  Buffer buffer;
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, style, precision);
  if (ec == std::errc{}) out.append(buffer.data(), end);
}

// Below this magnitude a double's spacing is under a quarter of 10^-precision,
// so its shortest round-trip digits, padded with zeros, are exactly the
// correctly rounded ones whenever they have no more than `precision` decimals.
constexpr std::array<double, 16> kShortestBound = {
    1125899906842624.0, 112589990684262.4, 11258999068426.24, 1125899906842.624,
    112589990684.2624,  11258999068.42624, 1125899906.842624, 112589990.6842624,
    11258999.06842624,  1125899.906842624, 112589.9906842624, 11258.99906842624,
    1125.899906842624,  112.5899906842624, 11.25899906842624, 1.125899906842624};

// Whole numbers (counts, totals, most cells) as integers: exact below 2^53.
bool AppendWhole(std::string& out, double value, int precision) {
  if (!(std::fabs(value) < 9007199254740992.0) || value != std::trunc(value)) return false;
  if (value == 0 && std::signbit(value)) out.push_back('-');
  std::array<char, 24> digits;
  const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), static_cast<std::int64_t>(value));
  if (ec != std::errc{}) return false;
  out.append(digits.data(), end);
  if (precision > 0) {
    out.push_back('.');
    out.append(static_cast<std::size_t>(precision), '0');
  }
  return true;
}

bool AppendShortest(std::string& out, double value, int precision) {
  if (precision >= static_cast<int>(kShortestBound.size()) || !std::isfinite(value) ||
      std::fabs(value) >= kShortestBound[static_cast<std::size_t>(precision)]) {
    return false;
  }
  Buffer buffer;
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  if (ec != std::errc{}) return false;
  const char* point = std::find(buffer.data(), end, '.');
  const int decimals = point == end ? 0 : static_cast<int>(end - point - 1);
  if (decimals > precision) return false;
  out.append(buffer.data(), end);
  if (precision > 0 && point == end) out.push_back('.');
  out.append(static_cast<std::size_t>(precision - decimals), '0');
  return true;
}

}  // namespace

void AppendFixed(std::string& out, double value, int precision) {
  precision = std::clamp(precision, 0, kMaxPrecision);
  if (!AppendWhole(out, value, precision) && !AppendShortest(out, value, precision)) AppendChars(out, value, std::chars_format::fixed, precision);
}

void AppendScientific(std::string& out, double value, int precision) {
  AppendChars(out, value, std::chars_format::scientific, std::clamp(precision, 0, kMaxPrecision));
}

}  // namespace platform
