#include "converter/spreadsheet/number_format.h"

#include <cmath>

#include "converter/spreadsheet/general_number.h"
#include "converter/spreadsheet/section_text.h"

namespace scrivo::spreadsheet {
namespace {

// Serial-day distance between the 1904 and the 1900 date systems.
constexpr double k1904Offset = 1462.0;

bool IsGeneralCode(std::string_view code) {
  if (code.size() != 7) return code.empty();
  constexpr std::string_view kGeneral = "general";
  for (std::size_t i = 0; i < 7; ++i) {
    const char c = code[i] >= 'A' && code[i] <= 'Z' ? static_cast<char>(code[i] + 32) : code[i];
    if (c != kGeneral[i]) return false;
  }
  return true;
}

}  // namespace

CompiledFormat::CompiledFormat(std::string_view code) {
  if (!IsGeneralCode(code)) sections_ = ParseFormatCode(code);
}

std::string CompiledFormat::Format(double value, bool date1904, int generalDecimals) const {
  if (sections_.empty()) return GeneralNumber(value, generalDecimals);
  // A fourth section is for text only.
  const std::size_t numeric = std::min<std::size_t>(sections_.size(), 3);
  const Section* section = &sections_[0];
  bool ownSign = false;  // the chosen section shows the sign itself, or none
  const bool conditional = sections_[0].condition.op != Condition::Op::kNone ||
                           (numeric > 1 && sections_[1].condition.op != Condition::Op::kNone);
  if (conditional) {
    if (sections_[0].condition.Holds(value)) {
      section = &sections_[0];
    } else if (numeric > 1 && sections_[1].condition.Holds(value)) {
      section = &sections_[1];
    } else if (numeric > 2) {
      section = &sections_[2];
    } else {
      section = &sections_[numeric - 1];
    }
    // A section picked for a negative value by its own condition shows the magnitude.
    ownSign = section != &sections_[0] && section->condition.op != Condition::Op::kNone;
  } else if (value < 0 && numeric >= 2) {
    section = &sections_[1];
    ownSign = true;
  } else if (value == 0 && numeric >= 3) {
    section = &sections_[2];
  }

  if (section->isDate) {
    // The 1904 system moves the days, not the durations ([h]:mm:ss counts
    // hours, whichever system the workbook uses).
    return DateSectionText(*section, date1904 && section->hasCalendar ? value + k1904Offset : value);
  }
  if (std::isnan(value)) return "#NUM!";
  bool allZero = true;
  std::string text = NumberSectionText(*section, std::fabs(value), generalDecimals, allZero);
  if (value < 0 && !ownSign && !allZero) text.insert(text.begin(), '-');
  return text;
}

std::string FormatNumber(std::string_view code, double value, bool date1904, int generalDecimals) {
  return CompiledFormat(code).Format(value, date1904, generalDecimals);
}

}  // namespace scrivo::spreadsheet
