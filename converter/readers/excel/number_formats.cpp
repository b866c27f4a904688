#include "converter/readers/excel/number_formats.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "platform/dates/ole_date.h"
#include "platform/numbers/printf_digits.h"

namespace scrivo::excel {
namespace {

// XF indexes of cells are 16-bit, so more XF records could never be used.
constexpr std::size_t kMaxXfRecords = 65536;
// Decimals beyond this say nothing more about a double.
constexpr int kMaxDecimals = 30;
// Serial-day distance between the 1904 and the 1900 date systems.
constexpr double k1904Offset = 1462.0;
// Excel's first user-defined format index; below it the built-in table rules.
constexpr std::uint16_t kFirstCustomIndex = 64;
// Unregistered indexes from here on were always printed with two decimals.
constexpr std::uint16_t kTwoDecimalsFrom = 176;

struct BuiltinFormat {
  FormatKind kind;
  int decimals;
  const char* date;  // Shift_JIS
};

constexpr BuiltinFormat General() { return {FormatKind::kGeneral, 0, nullptr}; }
constexpr BuiltinFormat Fixed(int decimals) { return {FormatKind::kFixed, decimals, nullptr}; }
constexpr BuiltinFormat Percent(int decimals) {
  return {FormatKind::kPercentage, decimals, nullptr};
}
constexpr BuiltinFormat Scientific() { return {FormatKind::kScientific, 6, nullptr}; }
constexpr BuiltinFormat Date(const char* pattern) { return {FormatKind::kDate, 0, pattern}; }

// 年 月 日 時 分 秒 in Shift_JIS.
#define SJ_YEAR "\x94\x4e"
#define SJ_MONTH "\x8c\x8e"
#define SJ_DAY "\x93\xfa"
#define SJ_HOUR "\x8e\x9e"
#define SJ_MINUTE "\x95\xaa"
#define SJ_SECOND "\x95\x62"

// clang-format off
constexpr std::array<BuiltinFormat, 64> kBuiltin = {{
    General(),                                      // 0
    Fixed(0), Fixed(2), Fixed(0), Fixed(2),         // 1-4
    Fixed(0), Fixed(0), Fixed(2), Fixed(2),         // 5-8
    Percent(0), Percent(2),                         // 9-10
    Scientific(),                                   // 11
    Fixed(0), Fixed(0),                             // 12-13
    Date("%Y/%m/%d"),                               // 14
    Date("%d-%b-%y"),                               // 15
    Date("%d-%b"),                                  // 16
    Date("%b-%y"),                                  // 17
    Date("%H:%M %p"),                               // 18
    Date("%H:%M:%S %p"),                            // 19
    Date("%H:%M"),                                  // 20
    Date("%H:%M:%S"),                               // 21
    Date("%Y/%m/%d %H:%M"),                         // 22
    Fixed(0), Fixed(0), Fixed(0), Fixed(0),         // 23-26
    Fixed(0), Fixed(0), Fixed(0),                   // 27-29
    Date("%m/%d/%y"),                               // 30
    Date("%Y" SJ_YEAR "%m" SJ_MONTH "%d" SJ_DAY),   // 31
    Date("%H" SJ_HOUR "%M" SJ_MINUTE),              // 32
    Date("%H" SJ_HOUR "%M" SJ_MINUTE "%S" SJ_SECOND),  // 33
    Fixed(0), Fixed(0), Fixed(0), Fixed(0),         // 34-37
    Fixed(0), Fixed(2), Fixed(2), Fixed(0),         // 38-41
    Fixed(0), Fixed(2), Fixed(2),                   // 42-44
    Date("%M:%S"),                                  // 45
    Date("[%H]:%M:%S"),                             // 46
    Date("%M:%S"),                                  // 47
    Scientific(),                                   // 48
    Fixed(0), Fixed(0), Fixed(0), Fixed(0),         // 49-52
    Fixed(0), Fixed(0),                             // 53-54
    Date("%Y" SJ_YEAR "%m" SJ_MONTH),               // 55
    Date("%m" SJ_MONTH "%d" SJ_DAY),                // 56
    Date("%Y.%m.%d"),                               // 57
    Date("%Y" SJ_YEAR "%m" SJ_MONTH "%d" SJ_DAY),   // 58
    Fixed(0), Fixed(0), Fixed(0), Fixed(0),         // 59-62
    Fixed(0),                                       // 63
}};
// clang-format on

NumberFormat FromBuiltin(const BuiltinFormat& b) {
  return {b.kind, b.decimals, b.date ? b.date : ""};
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return lower(x) == lower(y);
  });
}

std::string Chars(double value, std::chars_format style, int precision) {
  std::string out;
  if (style == std::chars_format::fixed) platform::AppendFixed(out, value, precision);
  else platform::AppendScientific(out, value, precision);
  return out;
}

std::string General(double value, int generalDecimals) {
  std::string text =
      Chars(value, std::chars_format::fixed, std::clamp(generalDecimals, 0, kMaxDecimals));
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";  // a tiny negative rounds to zero, without a sign
  return text;
}

}  // namespace

std::optional<NumberFormat> ClassifyFormatText(std::string_view text) {
  if (EqualsIgnoringAsciiCase(text, "General")) return NumberFormat{FormatKind::kGeneral, 0, {}};
  const std::size_t zero = text.find('0');
  if (zero != std::string_view::npos) {
    int decimals = 0;
    if (zero + 1 < text.size() && text[zero + 1] == '.') {
      for (std::size_t i = zero + 2; i < text.size() && text[i] == '0'; ++i) ++decimals;
    }
    const bool percent = text.find('%') != std::string_view::npos;
    return NumberFormat{percent ? FormatKind::kPercentage : FormatKind::kFixed,
                        std::min(decimals, kMaxDecimals),
                        {}};
  }
  // Every custom date or time format with a date part is written as the date alone.
  if (text.find_first_of("ymd") != std::string_view::npos) {
    return NumberFormat{FormatKind::kDate, 0, "%Y/%m/%d"};
  }
  return std::nullopt;
}

std::string FormatValue(const NumberFormat& format, double value, bool date1904,
                        int generalDecimals) {
  switch (format.kind) {
    case FormatKind::kGeneral:
      return General(value, generalDecimals);
    case FormatKind::kFixed:
      return Chars(value, std::chars_format::fixed, std::clamp(format.decimals, 0, kMaxDecimals));
    case FormatKind::kScientific:
      return Chars(value, std::chars_format::scientific, 6);
    case FormatKind::kPercentage:
      return Chars(value * 100.0, std::chars_format::fixed,
                   std::clamp(format.decimals, 0, kMaxDecimals)) +
             "%";
    case FormatKind::kDate: {
      const auto when = platform::FromOleDate(date1904 ? value + k1904Offset : value);
      if (!when) return std::string(platform::kInvalidDateText);
      return platform::FormatDateTime(format.dateFormat, *when);
    }
  }
  return {};
}

void NumberFormats::AddXf(std::uint16_t formatIndex) {
  if (xfFormats_.size() < kMaxXfRecords) xfFormats_.push_back(formatIndex);
}

void NumberFormats::Register(std::uint16_t formatIndex, std::string_view text) {
  if (formatIndex < kFirstCustomIndex) return;
  // A text of no known kind registers nothing.
  if (auto format = ClassifyFormatText(text)) custom_[formatIndex] = std::move(*format);
}

NumberFormat NumberFormats::ForFormatIndex(std::uint16_t formatIndex) const {
  if (formatIndex < kBuiltin.size()) return FromBuiltin(kBuiltin[formatIndex]);
  if (const auto it = custom_.find(formatIndex); it != custom_.end()) return it->second;
  return NumberFormat{FormatKind::kFixed, formatIndex < kTwoDecimalsFrom ? 0 : 2, {}};
}

std::string NumberFormats::Format(std::uint16_t xfIndex, double value, bool date1904,
                                  int generalDecimals) const {
  // A cell whose XF the workbook never defined is printed as an integer.
  const std::uint16_t formatIndex = xfIndex < xfFormats_.size() ? xfFormats_[xfIndex] : 1;
  return FormatValue(ForFormatIndex(formatIndex), value, date1904, generalDecimals);
}

}  // namespace scrivo::excel
