/*
 * Renders a parsed date/time format section for a spreadsheet serial day number. The serial is
 * range-checked and scaled to whole units of the finest subsecond the section shows. Floor
 * division then splits it into a day count and a time of day. The day count becomes a calendar
 * date, and the section's tokens are walked in order, each appending its text. The era table
 * supplies era letters, names and years for dates from its first era on.
 */
#include <array>
#include <cmath>
#include <cstdint>

#include "converter/spreadsheet/section_text.h"
#include "platform/dates/ole_date.h"

namespace scrivo::spreadsheet {
namespace {

// Serials the date type accepts: 1 January 100 to 31 December 9999.
constexpr double kMinSerial = -657434.0;
// The upper bound is exclusive: a serial must be strictly below it.
constexpr double kMaxSerialExclusive = 2958466.0;
constexpr std::int64_t kSecondsPerDay = 86400;

// Indexed by date->dayOfWeek, which must lie in 0..6.
constexpr std::array<const char*, 7> kDayJa = {"日", "月", "火", "水", "木", "金", "土"};

// One era, with the Gregorian date it starts on and three spellings of its name: a letter, a first
// character and the full name.
struct Era {
  int year, month, day;  // first day
  const char* letter;
  const char* first;  // first character of the name
  const char* name;
};
// Newest first.
constexpr std::array<Era, 5> kEras = {{
    {2019, 5, 1, "R", "令", "令和"},
    {1989, 1, 8, "H", "平", "平成"},
    {1926, 12, 25, "S", "昭", "昭和"},
    {1912, 7, 30, "T", "大", "大正"},
    {1868, 9, 8, "M", "明", "明治"},
}};

// Returns the first era, newest first, that starts on or before the date. For example, 2019-04-30
// gives the "H" era, and the era-year token then shows 2019 - 1989 + 1 = 31. Dates before the last
// era's start give nullptr.
const Era* EraOf(const platform::DateTime& d) {
  for (const Era& era : kEras) {
    if (d.year > era.year ||
        (d.year == era.year && (d.month > era.month || (d.month == era.month && d.day >= era.day))))
      return &era;
  }
  return nullptr;
}

// Left-pads with zeros to `width` and never truncates: 5 at width 2 gives "05", and 2019 at width
// 2 stays "2019".
void Number(std::string& out, std::int64_t value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width)
    out.append(static_cast<std::size_t>(width) - digits.size(), '0');
  out += digits;
}

// Division rounded toward negative infinity. For example, total -1 with perDay 86400: q is 0, the
// remainder is nonzero and the signs differ, so the result is -1. The time of day is then 86399,
// not negative.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

// NaN, infinities and serials outside the range give the invalid-date text.
std::string DateSectionText(const Section& section, double serial) {
  if (!std::isfinite(serial) || serial < kMinSerial || serial >= kMaxSerialExclusive)
    return std::string(platform::kInvalidDateText);
  // A negative duration keeps its sign; a negative date is a day before 1900.
  if (serial < 0 && section.hasElapsed && !section.hasCalendar)
    return "-" + DateSectionText(section, -serial);

  // Takes the largest subsecond count of any token, so "ss.00" gives 2 and a unit of 1/100 second.
  int subsecondDigits = 0;
  for (const Token& t : section.tokens)
    if (t.kind == TokenKind::kSubsecond) subsecondDigits = std::max(subsecondDigits, t.count);
  std::int64_t unit = 1;
  for (int i = 0; i < subsecondDigits; ++i) unit *= 10;
  // The time is rounded to the finest unit the code shows, as spreadsheets do.
  const std::int64_t total = std::llround(serial * static_cast<double>(kSecondsPerDay * unit));
  const std::int64_t perDay = kSecondsPerDay * unit;
  const std::int64_t days = FloorDiv(total, perDay);
  const std::int64_t inDay = total - days * perDay;
  // Only whole days go to the date conversion; a failed conversion gives the invalid-date text.
  const auto date = platform::FromOleDate(static_cast<double>(days));
  if (!date) return std::string(platform::kInvalidDateText);
  const std::int64_t seconds = inDay / unit;
  const int hour = static_cast<int>(seconds / 3600);
  const int minute = static_cast<int>(seconds / 60 % 60);
  const int second = static_cast<int>(seconds % 60);
  // The subsecond part, in units of 10^-subsecondDigits seconds.
  const std::int64_t fraction = inDay % unit;

  std::string out;
  for (const Token& t : section.tokens) {
    // A count of 2 or more pads to two digits; otherwise no padding.
    const int pad = t.count >= 2 ? 2 : 1;
    switch (t.kind) {
      case TokenKind::kLiteral:
        out += t.text;
        break;
      case TokenKind::kYear:
        // "y" and "yy" give two digits of year % 100; three or more y give the four-digit year.
        if (t.count <= 2)
          Number(out, date->year % 100, 2);
        else
          Number(out, date->year, 4);
        break;
      case TokenKind::kMonth:
        // m/mm give the number, mmm the abbreviated name, and mmmmm the first byte of the full
        // name; four or six or more give the full name.
        if (t.count <= 2)
          Number(out, date->month, pad);
        else if (t.count == 3)
          out += platform::FormatDateTime("%b", *date);
        else if (t.count == 5)
          out += platform::FormatDateTime("%B", *date).substr(0, 1);
        else
          out += platform::FormatDateTime("%B", *date);
        break;
      case TokenKind::kDay:
        // d/dd give the number, ddd the abbreviated weekday and dddd or more the full weekday.
        if (t.count <= 2)
          Number(out, date->day, pad);
        else if (t.count == 3)
          out += platform::FormatDateTime("%a", *date);
        else
          out += platform::FormatDateTime("%A", *date);
        break;
      case TokenKind::kWeekdayJa:
        out += kDayJa[static_cast<std::size_t>(date->dayOfWeek)];
        // "aaa" gives one character; four or more add the weekday suffix.
        if (t.count >= 4) out += "曜日";
        break;
      case TokenKind::kHour:
        // With AM/PM, hour 0 shows as 12 and 13 shows as 1.
        Number(out, section.hasAmPm ? (hour % 12 == 0 ? 12 : hour % 12) : hour, pad);
        break;
      case TokenKind::kMinute:
        Number(out, minute, pad);
        break;
      case TokenKind::kSecond:
        Number(out, second, pad);
        break;
      case TokenKind::kElapsedHours:
        // Elapsed counts use the whole total and do not wrap at a day, so [h] for 1.5 days gives
        // 36. The width is the bracket's letter count.
        Number(out, total / unit / 3600, t.count);
        break;
      case TokenKind::kElapsedMinutes:
        Number(out, total / unit / 60, t.count);
        break;
      case TokenKind::kElapsedSeconds:
        Number(out, total / unit, t.count);
        break;
      case TokenKind::kSubsecond: {
        std::string digits;
        // The fraction is padded to the section's finest count, then cut to this token's count.
        // For example, fraction 5 at unit 100 gives "05", and a one-digit token shows ".0".
        Number(digits, fraction, subsecondDigits);
        out += '.';
        out += digits.substr(0, static_cast<std::size_t>(t.count));
        break;
      }
      case TokenKind::kAmPm:
        // AM/PM in capitals whatever the code's case; A/P as the code spells it.
        if (t.text.size() == 5)
          out += hour < 12 ? "AM" : "PM";
        else
          out += t.text[hour < 12 ? 0 : 2];
        break;
      case TokenKind::kEraName:
        // Dates before every era show no era name.
        if (const Era* era = EraOf(*date))
          out += t.count == 1 ? era->letter : t.count == 2 ? era->first : era->name;
        break;
      case TokenKind::kEraYear: {
        const Era* era = EraOf(*date);
        // Without an era, the Gregorian year is shown instead.
        Number(out, era ? date->year - era->year + 1 : date->year, pad);
        break;
      }
      default:
        break;
    }
  }
  return out;
}

}  // namespace scrivo::spreadsheet
