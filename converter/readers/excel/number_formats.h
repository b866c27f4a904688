// How numeric cells of a workbook become text. Excel's format language is not
// interpreted: every format index maps to a kind (General, fixed decimals,
// scientific, percentage, date) chosen from a built-in table for indexes
// 0..63 and from the workbook's own FORMAT records above that.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scrivo::excel {

enum class FormatKind { kGeneral, kFixed, kScientific, kPercentage, kDate };

struct NumberFormat {
  FormatKind kind = FormatKind::kFixed;
  int decimals = 0;        // kFixed and kPercentage
  std::string dateFormat;  // kDate: a FormatDateTime pattern (Shift_JIS)
};

// The format a FORMAT record's text stands for, or nullopt when the text is
// neither a number, a percentage, a date nor "General".
std::optional<NumberFormat> ClassifyFormatText(std::string_view text);

// The cell value as text. `generalDecimals` bounds the General rule's
// decimals; `date1904` shifts serials of the 1904 date system.
std::string FormatValue(const NumberFormat& format, double value, bool date1904,
                        int generalDecimals);

// The XF table and the custom formats of one workbook.
class NumberFormats {
 public:
  // One XF record's format index, in file order.
  void AddXf(std::uint16_t formatIndex);
  // A FORMAT record. Indexes below 64 keep the built-in meaning.
  void Register(std::uint16_t formatIndex, std::string_view text);
  // The format of format index `formatIndex` (built-in, registered, or the
  // fallback for an index the workbook never defined).
  NumberFormat ForFormatIndex(std::uint16_t formatIndex) const;
  std::string Format(std::uint16_t xfIndex, double value, bool date1904, int generalDecimals) const;

  std::size_t XfCount() const { return xfFormats_.size(); }

 private:
  std::vector<std::uint16_t> xfFormats_;
  std::map<std::uint16_t, NumberFormat> custom_;
};

}  // namespace scrivo::excel
