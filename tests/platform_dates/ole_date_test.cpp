#include "platform/dates/ole_date.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace platform {
namespace {

std::string Iso(const DateTime& t) { return FormatDateTime("%Y-%m-%d %H:%M:%S w%w j%j", t); }

TEST(OleDate, ConvertsSerialsToCalendarDates) {
  struct Case {
    double serial;
    const char* expected;
  } const cases[] = {
      {0.0, "1899-12-30 00:00:00 w6 j364"},
      {1.5, "1899-12-31 12:00:00 w0 j365"},
      {37000.0, "2001-04-19 00:00:00 w4 j109"},
      {38462.0, "2005-04-20 00:00:00 w3 j110"},
      {61.0, "1900-03-01 00:00:00 w4 j060"},
      {36951.0, "2001-03-01 00:00:00 w4 j060"},
      {36585.0, "2000-02-29 00:00:00 w2 j060"},
      {45000.75, "2023-03-15 18:00:00 w3 j074"},
      // Whole days count backwards, the time of day still forwards.
      {-1.25, "1899-12-29 06:00:00 w5 j363"},
      {-657434.0, "0100-01-01 00:00:00 w5 j001"},
      {2958465.0, "9999-12-31 00:00:00 w5 j365"},
      // A hair below a whole second rounds up, not down to 59 s.
      {37000.0 + 10.0 / 86400.0 - 1e-9, "2001-04-19 00:00:10 w4 j109"},
      {37000.99999999, "2001-04-20 00:00:00 w5 j110"},
  };
  for (const Case& c : cases) {
    const auto when = FromOleDate(c.serial);
    ASSERT_TRUE(when.has_value()) << c.serial;
    EXPECT_EQ(Iso(*when), c.expected) << c.serial;
  }
}

TEST(OleDate, RejectsSerialsOutsideTheDateType) {
  const double cases[] = {-657435.0,
                          2958466.0,
                          2958465.999999999,  // rounds into the year 10000
                          1e300,
                          -1e300,
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::quiet_NaN()};
  for (double serial : cases) EXPECT_FALSE(FromOleDate(serial).has_value()) << serial;
}

TEST(OleDate, FormatsEveryConversionWithoutLocale) {
  const DateTime t =
      *FromOleDate(37000.0 + (15 * 3600 + 7 * 60 + 9) / 86400.0);  // 2001-04-19 15:07:09
  const DateTime morning = *FromOleDate(37000.0 + 5.0 / 1440.0);   // 00:05
  struct Case {
    const char* format;
    const DateTime* when;
    const char* expected;
  } const cases[] = {
      {"%Y/%m/%d", &t, "2001/04/19"},
      {"%d-%b-%y", &t, "19-Apr-01"},
      {"%B %A %a", &t, "April Thursday Thu"},
      {"%H:%M:%S %p", &t, "15:07:09 PM"},
      {"%I:%M %p", &t, "03:07 PM"},
      {"%I:%M %p", &morning, "12:05 AM"},
      {"[%H]:%M:%S", &t, "[15]:07:09"},
      {"%#m/%#d/%#y %#H:%#M", &t, "4/19/1 15:7"},
      {"%#j", &t, "109"},
      {"100%%", &t, "100%"},
      // Shift_JIS text between the conversions passes unchanged.
      {"%Y\x94\x4e%m\x8c\x8e%d\x93\xfa", &t,
       "2001\x94\x4e"
       "04\x8c\x8e"
       "19\x93\xfa"},
      // Unknown or cut-off conversions are copied.
      {"%Q %", &t, "%Q %"},
      {"x%#", &t, "x%#"},
      {"%#Q", &t, "%#Q"},
      {"", &t, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.format, *c.when), c.expected) << c.format;
}

TEST(OleDate, OutOfRangeFieldsNeverIndexOutsideTheNameTables) {
  DateTime odd;
  odd.month = 13;
  odd.dayOfWeek = -4;
  EXPECT_EQ(FormatDateTime("%b %B %a %A", odd), "Dec December Sun Sunday");
}

}  // namespace
}  // namespace platform
