/*
 * Converts between proleptic Gregorian dates and day counts from 1970-01-01, and renders Unix
 * seconds or FILETIME ticks as ISO 8601 UTC text. IsoUtcFromFileTime drops sub-second ticks, moves
 * the epoch to 1970 and hands the seconds to IsoUtcFromUnix, which splits them into whole days and
 * seconds of the day before inverting the day count into a date.
 */
#include "platform/dates/iso_time.h"

#include <cstdio>

namespace platform {

std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // Howard Hinnant's days_from_civil: eras of 400 years, March-based years.
  year -= month <= 2;
  // Floors the division for negative years so each era spans 400 years and yoe stays in 0..399.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yoe = static_cast<unsigned>(year - era * 400);
  // Counts from 1 March: March gives (0+2)/5 = 0, and February gives (153*11+2)/5 = 337 as its
  // first day.
  const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the days in 400 years, 400*365 + 97 leap days.
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::string IsoUtcFromUnix(std::int64_t seconds) {
  constexpr std::int64_t kFirst = -62135596800;  // 0001-01-01T00:00:00Z
  constexpr std::int64_t kLast = 253402300799;   // 9999-12-31T23:59:59Z
  if (seconds < kFirst || seconds > kLast) return {};
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  // % truncates toward zero, so -1 gives days 0 and rest -1; borrowing a day yields
  // 1969-12-31T23:59:59Z.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // civil_from_days, the inverse of DaysFromCivil.
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned day = doy - (153 * mp + 2) / 5 + 1;
  const unsigned month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(year), month, day,
                static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
  return text;
}

std::string IsoUtcFromFileTime(std::uint64_t ticks) {
  constexpr std::uint64_t kTicksPerSecond = 10000000;
  constexpr std::int64_t kUnixEpoch = 11644473600;  // seconds from 1601 to 1970
  // A zero FILETIME gives empty text rather than a date in 1601.
  if (ticks == 0) return {};
  return IsoUtcFromUnix(static_cast<std::int64_t>(ticks / kTicksPerSecond) - kUnixEpoch);
}

}  // namespace platform
