#include "converter/readers/lotus/lotus_number_format.h"

#include <cmath>
#include <cstdio>

#include "platform/dates/ole_date.h"

namespace scrivo {
namespace {

enum Kind { kFixed = 0, kScientific = 1, kCurrency = 2, kPercent = 3, kSpecial = 7 };

// printf with one precision and one double, sized first.
std::string Printf(const char* format, int digits, double value) {
  const int n = std::snprintf(nullptr, 0, format, digits, value);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, digits, value);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// "%f" without the zeros that end its fraction, nor a bare point.
std::string Plain(double value) {
  std::string text = Printf("%.*f", 6, value);
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

// Day counts as OLE dates; a count outside the calendar keeps its number.
std::string Date(const char* format, double value) {
  const auto when = platform::FromOleDate(value);
  if (!when) return Plain(value);
  return platform::FormatDateTime(format, *when);
}

}  // namespace

std::string FormatNumber(std::uint8_t format, double value) {
  if (std::isnan(value)) return {};
  const int digits = format & 0x0F;
  switch ((format >> 4) & 0x07) {
    case kScientific:
      return Printf("%.*e", digits, value);
    case kCurrency:
      return Printf("\\%.*f", digits, value);  // the yen sign in Shift_JIS
    case kPercent:
      return Printf("%.*f%%", digits, value * 100);
    case kSpecial:
      switch (digits) {
        case 2: return Date("%Y/%m/%d", value);
        case 3: return Date("%m\x8C\x8E%d\x93\xFA", value);  // MM月DD日
        case 4: return Date("%Y\x94\x4E%m\x8C\x8E", value);  // YYYY年MM月
        case 5: return {};
        default: return Plain(value);
      }
    default:
      return Printf("%.*f", digits, value);
  }
}

}  // namespace scrivo
