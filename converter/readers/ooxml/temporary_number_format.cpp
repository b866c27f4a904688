// TEMPORARY stand-in for the shared spreadsheet number formatter, until its
// real implementation (converter/spreadsheet/number_format.cpp) is merged;
// delete this file and its line in CMakeLists.txt then. It knows General and
// the plain codes (0, 0.00, #,##0, #,##0.00, percentages, 0.00E+00); any
// other code is shown as General.
#include <cmath>
#include <cstdio>
#include <string>

#include "converter/spreadsheet/number_format.h"

namespace scrivo::spreadsheet {
namespace {

std::string Fixed(double value, int decimals, bool thousands) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string s = buffer;
  if (!thousands) return s;
  const std::size_t start = s[0] == '-' ? 1 : 0;
  std::size_t end = s.find('.');
  if (end == std::string::npos) end = s.size();
  for (std::size_t i = end; i > start + 3; i -= 3) s.insert(i - 3, ",");
  return s;
}

std::string General(double value, int decimals) {
  if (decimals >= 0) return Fixed(value, std::min(decimals, 30), false);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.10G", value);
  return buffer;
}

}  // namespace

std::string FormatNumber(std::string_view code, double value, bool, int generalDecimals) {
  if (!std::isfinite(value)) return "#NUM!";
  if (code == "0") return Fixed(value, 0, false);
  if (code == "0.00") return Fixed(value, 2, false);
  if (code == "#,##0") return Fixed(value, 0, true);
  if (code == "#,##0.00") return Fixed(value, 2, true);
  if (code == "0%") return Fixed(value * 100, 0, false) + "%";
  if (code == "0.00%") return Fixed(value * 100, 2, false) + "%";
  if (code == "0.00E+00") {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2E", value);
    return buffer;
  }
  return General(value, generalDecimals);
}

std::string_view BuiltInFormatCode(int id) {
  switch (id) {
    case 0: return "General";
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    case 9: return "0%";
    case 10: return "0.00%";
    case 11: return "0.00E+00";
    case 14: return "m/d/yyyy";
    default: return {};
  }
}

}  // namespace scrivo::spreadsheet
