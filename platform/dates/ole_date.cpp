/*
 * Converts OLE automation serials to calendar fields and back, and formats those fields with a
 * strftime-like pattern. FromOleDate rounds the serial to the nearest second, splits whole days
 * from the time of day, and turns the day count into a date through CivilFromDays after shifting
 * the epoch to 1970; weekday and day of year come from the same count. ToOleDate runs the inverse
 * day-count formula and adds the time as a fraction of a day. FormatDateTime reads only DateTime
 * fields, so it takes values from either path or built by hand.
 */
#include "platform/dates/ole_date.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace platform {
namespace {

// Serial range of the OLE date type: 1 January 100 to 31 December 9999.
constexpr double kMinSerial = -657434.0;
// Exclusive, so any time on the last allowed day still passes.
constexpr double kMaxSerialExclusive = 2958466.0;
// Half a second in days, added before truncation so times round to the nearest second.
constexpr double kHalfSecond = 0.5 / 86400.0;
// Days from 1970-01-01 back to the OLE epoch, 1899-12-30.
constexpr std::int64_t kEpochToUnix = -25569;

constexpr std::array<const char*, 12> kMonthShort = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<const char*, 12> kMonthLong = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 7> kDayShort = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 7> kDayLong = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                 "Thursday", "Friday", "Saturday"};

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Proleptic Gregorian date of a day count from 1970-01-01 (H. Hinnant's method).
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  month = static_cast<int>(m);
  day = static_cast<int>(d);
}

int DayOfYear(int year, int month, int day) {
  static constexpr std::array<int, 12> kBefore = {0,   31,  59,  90,  120, 151,
                                                  181, 212, 243, 273, 304, 334};
  // kBefore counts the days before each month in a common year; the leap day counts only from
  // March on, so 1 March 2024 gives 59 + 0 + 1 = 60.
  return kBefore[static_cast<std::size_t>(month - 1)] + day - 1 +
         (month > 2 && IsLeap(year) ? 1 : 0);
}

// `width` is a minimum: longer numbers are never cut, and without `pad` the digits go out as they
// are.
void AppendNumber(std::string& out, int value, int width, bool pad) {
  std::string digits = std::to_string(value);
  if (pad) {
    while (static_cast<int>(digits.size()) < width) digits.insert(digits.begin(), '0');
  }
  out += digits;
}

}  // namespace

std::optional<DateTime> FromOleDate(double serial) {
  if (std::isnan(serial) || serial < kMinSerial || serial >= kMaxSerialExclusive)
    return std::nullopt;
  // Negative serials count whole days backwards while the fraction still
  // runs forward from midnight (-1.25 is 29 December 1899, 06:00). Rounding
  // to the nearest second away from zero keeps 0.99999999 from showing 23:59:59.
  const double rounded = serial + (serial > 0 ? kHalfSecond : -kHalfSecond);
  // Truncating rather than flooring keeps -1.25 on day -1, with its fraction taken from the
  // magnitude.
  const auto days = static_cast<std::int64_t>(rounded);  // toward zero
  const double magnitude = std::fabs(rounded);
  auto seconds = static_cast<std::int64_t>((magnitude - std::floor(magnitude)) * 86400.0);
  // Guards against the fraction times 86400 rounding up to a full day.
  if (seconds >= 86400) seconds = 86399;

  DateTime when;
  CivilFromDays(days + kEpochToUnix, when.year, when.month, when.day);
  // Rounding can carry a serial just inside either limit to a day outside it, so the year is
  // checked again.
  if (when.year < 100 || when.year > 9999) return std::nullopt;
  when.hour = static_cast<int>(seconds / 3600);
  when.minute = static_cast<int>(seconds / 60 % 60);
  when.second = static_cast<int>(seconds % 60);
  // 1970-01-01 was a Thursday.
  const std::int64_t weekday = (days + kEpochToUnix + 4) % 7;
  // % keeps the sign of the dividend; serial 0 gives -25565 % 7 = -1, plus 7 is 6, Saturday.
  when.dayOfWeek = static_cast<int>(weekday < 0 ? weekday + 7 : weekday);
  when.dayOfYear = DayOfYear(when.year, when.month, when.day);
  return when;
}

std::string FormatDateTime(std::string_view format, const DateTime& when) {
  std::string out;
  // A hand-built DateTime may hold anything; names never index outside their tables.
  const auto index = [](int v, int size) {
    return static_cast<std::size_t>(std::clamp(v, 0, size - 1));
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // A lone '%' at the end of the format is copied as it is.
    if (c != '%' || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    std::size_t at = i + 1;
    // '#' drops leading zeros for this one conversion only.
    const bool pad = format[at] != '#';
    if (!pad) {
      if (at + 1 >= format.size()) {  // "%#" at the very end: copy as it is
        out.append(format.substr(i));
        break;
      }
      ++at;
    }
    // Hours 0 and 12 both show as 12; hour 13 shows as 1.
    const int hour12 = when.hour % 12 == 0 ? 12 : when.hour % 12;
    switch (format[at]) {
      case 'Y':
        AppendNumber(out, when.year, 4, pad);
        break;
      case 'y':
        // Keeps negative years in 0..99: year -1 gives 99.
        AppendNumber(out, ((when.year % 100) + 100) % 100, 2, pad);
        break;
      case 'm':
        AppendNumber(out, when.month, 2, pad);
        break;
      case 'd':
        AppendNumber(out, when.day, 2, pad);
        break;
      case 'H':
        AppendNumber(out, when.hour, 2, pad);
        break;
      case 'I':
        AppendNumber(out, hour12, 2, pad);
        break;
      case 'M':
        AppendNumber(out, when.minute, 2, pad);
        break;
      case 'S':
        AppendNumber(out, when.second, 2, pad);
        break;
      case 'j':
        // dayOfYear is 0-based while %j is 1-based, so 1 February prints 032.
        AppendNumber(out, when.dayOfYear + 1, 3, pad);
        break;
      case 'w':
        AppendNumber(out, when.dayOfWeek, 1, pad);
        break;
      case 'p':
        out += when.hour < 12 ? "AM" : "PM";
        break;
      case 'b':
        out += kMonthShort[index(when.month - 1, 12)];
        break;
      case 'B':
        out += kMonthLong[index(when.month - 1, 12)];
        break;
      case 'a':
        out += kDayShort[index(when.dayOfWeek, 7)];
        break;
      case 'A':
        out += kDayLong[index(when.dayOfWeek, 7)];
        break;
      case '%':
        out += '%';
        break;
      default:
        // Copies the unknown conversion with its '%' and any '#', so "%#q" stays "%#q".
        out.append(format.substr(i, at - i + 1));
        break;
    }
    // Leaves i on the conversion letter; the loop's increment moves past it.
    i = at;
  }
  return out;
}

std::optional<double> ToOleDate(int year, int month, int day, int hour, int minute, double second) {
  if (month < 1 || month > 12 || day < 1 || day > 31 || !std::isfinite(second)) return std::nullopt;
  // Days from 1970-01-01 (H. Hinnant's method), the inverse of CivilFromDays.
  const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const std::int64_t days = era * 146097 + doe - 719468;
  // Subtracting the negative kEpochToUnix adds 25569 days, so 1970-01-01 at 12:00 gives 25569.5.
  const double serial = static_cast<double>(days - kEpochToUnix) + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
  // Years outside 100..9999 are refused here, by the serial they produce.
  if (serial < kMinSerial || serial >= kMaxSerialExclusive) return std::nullopt;
  return serial;
}

}  // namespace platform
