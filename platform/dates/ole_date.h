// OLE automation dates (days since 30 December 1899, the fraction the time of
// day) and strftime-style formatting of them, independent of the locale:
// %b gives Jan..Dec and %p gives AM/PM; other bytes (Shift_JIS text such as
// 年月日) are copied unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct DateTime {
  int year = 1899, month = 12, day = 30;  // month 1..12
  int hour = 0, minute = 0, second = 0;
  int dayOfWeek = 6;   // 0 = Sunday
  int dayOfYear = 363;  // 0-based
};

// What a date cell shows when its serial is no date (FromOleDate gave nullopt).
inline constexpr std::string_view kInvalidDateText = "Invalid DateTime";

// nullopt outside the range OLE dates allow (years 100..9999) or for NaN.
std::optional<DateTime> FromOleDate(double serial);
// Formats with %Y %y %m %d %H %I %M %S %p %b %B %a %A %j %w %% (and %#d etc.
// without leading zeros, as the C run time allows); unknown conversions are copied.
std::string FormatDateTime(std::string_view format, const DateTime& when);
// The serial of a calendar date and time (proleptic Gregorian); nullopt
// outside the range FromOleDate accepts, or for a month or day out of range.
std::optional<double> ToOleDate(int year, int month, int day, int hour = 0, int minute = 0, double second = 0);

}  // namespace platform
