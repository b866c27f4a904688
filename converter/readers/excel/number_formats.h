// The number formats of one workbook: the format index of every XF record,
// and the format code of every index (the built-in codes, replaced by the
// workbook's own FORMAT records at any index). Cells are formatted through
// the shared spreadsheet formatter, each code parsed once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "converter/spreadsheet/number_format.h"

namespace scrivo::excel {

class NumberFormats {
 public:
  // One XF record's format index, in file order.
  void AddXf(std::uint16_t formatIndex);
  // A FORMAT record (code in UTF-8): it wins over the built-in code of its index.
  void Register(std::uint16_t formatIndex, std::string_view code);
  // A FORMAT record of Excel 2 and 3, which carries no index: the n-th is index n.
  void RegisterNext(std::string_view code);

  // The cell value as text. A cell whose XF or format index the workbook never
  // defined shows General. `generalDecimals` below 0: General as spreadsheets show it.
  std::string Format(std::uint16_t xfIndex, double value, bool date1904, int generalDecimals) const;

  std::size_t XfCount() const { return xfFormats_.size(); }
  // The system the built-in dates follow (workbook_locale.h); standard until set.
  void SetLocale(spreadsheet::BuiltInLocale locale);

 private:
  const spreadsheet::CompiledFormat& ForFormatIndex(std::uint16_t formatIndex) const;

  std::vector<std::uint16_t> xfFormats_;
  std::unordered_map<std::uint16_t, std::string> codes_;
  std::uint16_t nextImplicitIndex_ = 0;
  spreadsheet::BuiltInLocale locale_ = spreadsheet::BuiltInLocale::kStandard;
  mutable std::unordered_map<std::uint16_t, spreadsheet::CompiledFormat> compiled_;
};

}  // namespace scrivo::excel
