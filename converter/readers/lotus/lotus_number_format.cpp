#include "converter/readers/lotus/lotus_number_format.h"

#include <cmath>
#include <string_view>

#include "platform/dates/ole_date.h"
#include "platform/numbers/printf_digits.h"

namespace scrivo {
namespace {

enum Kind { kFixed = 0, kScientific = 1, kCurrency = 2, kPercent = 3, kSpecial = 7 };

enum class Style { kFixed, kScientific };

// The number as printf's %.*f or %.*e writes it, between a prefix and a suffix.
std::string Chars(double value, Style style, int digits, std::string_view prefix = {},
                  std::string_view suffix = {}) {
  std::string out(prefix);
  if (style == Style::kFixed) platform::AppendFixed(out, value, digits);
  else platform::AppendScientific(out, value, digits);
  out.append(suffix);
  return out;
}

// "%f" without the zeros that end its fraction, nor a bare point.
std::string Plain(double value) {
  std::string text = Chars(value, Style::kFixed, 6);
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
      return Chars(value, Style::kScientific, digits);
    case kCurrency:
      return Chars(value, Style::kFixed, digits, "\\");  // the yen sign in Shift_JIS
    case kPercent:
      return Chars(value * 100, Style::kFixed, digits, {}, "%");
    case kSpecial:
      switch (digits) {
        case 2: return Date("%Y/%m/%d", value);
        case 3: return Date("%m\x8C\x8E%d\x93\xFA", value);  // MM月DD日
        case 4: return Date("%Y\x94\x4E%m\x8C\x8E", value);  // YYYY年MM月
        case 5: return {};
        default: return Plain(value);
      }
    default:
      return Chars(value, Style::kFixed, digits);
  }
}

}  // namespace scrivo
