/*
 * Checks how NumberFormats turns a cell value into display text. AddXf appends one XF that names a
 * format index, so XFs are numbered in the order they are added. Register and RegisterNext bind
 * format codes to indexes, and Format(xf, value, 1904 flag, decimals) renders the value through
 * that XF's index. A registered code replaces the locale's built-in code for its index, and
 * indexes with no code fall back to General, as do XFs past the table. Registration may come
 * before or after AddXf, and a locale change made after formatting is seen by later calls.
 */
#include "converter/readers/excel/number_formats.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace scrivo::excel {
namespace {

TEST(ExcelNumberFormats, BuiltInFormats) {
  NumberFormats formats;
  formats.SetLocale(spreadsheet::BuiltInLocale::kJapanese);
  // Adding XF i with format index i makes each XF number below 64 show the built-in format of the
  // same number.
  for (std::uint16_t index = 0; index < 64; ++index) formats.AddXf(index);
  // xf is the XF to format with, not the format index, though here the two coincide.
  struct Case {
    std::uint16_t xf;
    double value;
    const char* expected;
  } const cases[] = {
      {0, 3.14159, "3.14159"},
      {0, 2.5, "2.5"},
      {0, 10, "10"},
      {0, 0, "0"},
      {0, -1234.5678, "-1234.5678"},
      {0, 1e20, "1E+20"},
      {0, 5.26e-14, "5.26E-14"},
      {1, 2.5, "3"},
      {2, 2.346, "2.35"},
      {3, 1234.5, "1,235"},
      {9, 0.126, "13%"},
      {10, 0.125, "12.50%"},
      {11, 123456, "1.23E+05"},
      {12, 0.5, "1/2"},
      {14, 37000, "2001/04/19"},
      {15, 37000, "19-Apr-01"},
      {16, 37000, "19-Apr"},
      {17, 37000, "Apr-01"},
      {18, 37000.65, "3:36 PM"},
      {19, 37000.25, "6:00:00 AM"},
      {20, 0.5, "12:00"},
      {21, 0.75, "18:00:00"},
      {22, 37000.5, "2001/04/19 12:00"},
      {30, 37000, "4/19/01"},
      {31, 37000, "2001年4月19日"},
      {32, 0.5, "12時00分"},
      {33, 0.5, "12時00分00秒"},
      {39, 1.005, "1.01 "},
      {45, 0.5, "00:00"},
      {46, 1.5, "36:00:00"},
      {48, 0.5, "500.0E-3"},
      {55, 37000, "2001年4月"},
      {56, 37000, "4月19日"},
      {57, 37000, "H13.4.19"},
      {58, 37000, "平成13年4月19日"},
      {63, 7.5, "7.5"},  // no built-in code: General
      // No date: the date type's "invalid" text.
      {14, -1e7, "Invalid DateTime"},
      {14, std::numeric_limits<double>::quiet_NaN(), "Invalid DateTime"},
      // Past the XF table: General.
      {64, 2.75, "2.75"},
  };
  for (const Case& c : cases) {
    // false selects the 1900 date system and -1 leaves the number of decimals to General, as the
    // calls below show by contrast.
    EXPECT_EQ(formats.Format(c.xf, c.value, false, -1), c.expected)
        << "xf " << c.xf << " value " << c.value;
  }
  // In the 1904 system the same serial falls 1462 days later: 37000 + 1462 = 38462, which is
  // 2005/04/20.
  EXPECT_EQ(formats.Format(14, 37000, true, -1), "2005/04/20");
  // The 1904 system moves dates, not durations.
  EXPECT_EQ(formats.Format(46, 1.5, true, -1), "36:00:00");
  // Callers that fix General's decimals.
  EXPECT_EQ(formats.Format(0, 3.14159, false, 2), "3.14");
  // The fixed decimals round the last digit: 3.14159 to four places gives 3.1416, and to none
  // gives 3.
  EXPECT_EQ(formats.Format(0, 3.14159, false, 4), "3.1416");
  EXPECT_EQ(formats.Format(0, 3.14159, false, 0), "3");
  // The expected text has 30 decimals, so a request for 1000 stops there; the digits after the
  // 17th are the exact binary value of the double nearest 1/3.
  EXPECT_EQ(formats.Format(0, 1.0 / 3, false, 1000), "0.333333333333333314829616256247");
}

// The short date and the date with time are the system's: the standard's
// forms unless the workbook says it is Japanese; the cache follows a change.
TEST(ExcelNumberFormats, ShortDatesFollowTheWorkbooksSystem) {
  NumberFormats formats;
  formats.AddXf(14);
  formats.AddXf(22);
  formats.AddXf(15);
  // XF 0 uses format 14, XF 1 uses 22 and XF 2 uses 15. With no locale set, 14 gives
  // month/day/four-digit year and 22 gives two digits: 40801.64 is 2011-09-15 plus 0.64 days, and
  // 0.64 × 1440 is 921.6 minutes, or 15:21.
  EXPECT_EQ(formats.Format(0, 37000, false, -1), "4/19/2001");
  EXPECT_EQ(formats.Format(1, 40801.64, false, -1), "9/15/11 15:21");
  EXPECT_EQ(formats.Format(2, 37000, false, -1), "19-Apr-01");
  formats.SetLocale(spreadsheet::BuiltInLocale::kJapanese);
  EXPECT_EQ(formats.Format(0, 37000, false, -1), "2001/04/19");
  EXPECT_EQ(formats.Format(1, 40801.64, false, -1), "2011/09/15 15:21");
  // Format 15 is not one of the system's forms, so it shows the same text before and after the
  // locale change.
  EXPECT_EQ(formats.Format(2, 37000, false, -1), "19-Apr-01");
}

// Each case uses a fresh object with a single XF, so XF 0 always names the case's index. The cases
// show that a registered code wins at built-in ids, at ids past the built-in range and at large
// ids, that "General" matches in any case, and that "@" shows a number as General.
TEST(ExcelNumberFormats, WorkbookFormatsWinAtAnyIndex) {
  struct Case {
    std::uint16_t index;
    const char* code;
    double value;
    const char* expected;
  } const cases[] = {
      {176, "#,##0.000", 1234.5, "1,234.500"},
      {177, "0%", 0.126, "13%"},
      {178, "0.0%", 0.985, "98.5%"},
      {179, "yyyy/m/d h:mm", 37000.75, "2001/4/19 18:00"},
      {180, "yyyy\\-mm\\-dd", 37000, "2001-04-19"},
      {181, "[$-411]ggge\"年\"m\"月\"d\"日\"", 37000, "平成13年4月19日"},
      // What LibreOffice and Excel 97 write from 164, Gnumeric from 50.
      {164, "0.00", 98.5, "98.50"},
      {165, "General", 98.25, "98.25"},
      {166, "GENERAL", 98.0, "98"},
      {50, "0.0", 1.25, "1.3"},
      {64, "0.0", 1.25, "1.3"},
      {2000, "0.0", 1.25, "1.3"},
      {101, "h:mm", 0.5, "12:00"},
      {200, "@", 0.5, "0.5"},
      // The built-in ids too: a FORMAT record says what the index means here.
      {14, "0.00", 37000, "37000.00"},
      {0, "0.000", 2.5, "2.500"},
      {1, "[$-409]mmmm d, yyyy", 37000, "April 19, 2001"},
  };
  for (const Case& c : cases) {
    NumberFormats formats;
    formats.AddXf(c.index);
    formats.Register(c.index, c.code);
    // 0.985 under "0.0%" is scaled by 100 to 98.5 and given one decimal; 37000 under "0.00" at
    // index 14 shows the serial itself, because the registered code replaces the built-in date.
    EXPECT_EQ(formats.Format(0, c.value, false, -1), c.expected) << c.index << " " << c.code;
  }
}

TEST(ExcelNumberFormats, UndefinedIndexesShowGeneral) {
  NumberFormats formats;
  // 23 lies inside the built-in range but has no built-in code. None of these indexes gets a
  // FORMAT record.
  for (const std::uint16_t index : {23, 100, 163, 176, 431, 5000}) formats.AddXf(index);
  // XF 6 lies past the six added XFs. Every XF shows General, which keeps ten significant digits:
  // 87.4285714285714 rounds to 87.42857143.
  for (std::uint16_t xf = 0; xf < 7; ++xf)
    EXPECT_EQ(formats.Format(xf, 87.4285714285714, false, -1), "87.42857143") << xf;
}

TEST(ExcelNumberFormats, TheLastFormatRecordOfAnIndexWins) {
  NumberFormats formats;
  formats.AddXf(170);
  formats.Register(170, "0.000");
  EXPECT_EQ(formats.Format(0, 1, false, -1), "1.000");
  // Registering 170 again replaces its code, and the next Format call already uses "0.0".
  formats.Register(170, "0.0");
  EXPECT_EQ(formats.Format(0, 1, false, -1), "1.0");
}

TEST(ExcelNumberFormats, FormatRecordsOfExcel2And3CountTheirIndexes) {
  NumberFormats formats;
  // RegisterNext numbers codes from 0 in call order, so "General", "0" and "0.000" get indexes 0,
  // 1 and 2.
  formats.RegisterNext("General");
  formats.RegisterNext("0");
  formats.RegisterNext("0.000");
  formats.AddXf(2);
  formats.AddXf(1);
  // XF 0 names index 2 ("0.000") and XF 1 names index 1 ("0"). 2.5 under "0" rounds half away from
  // zero to 3.
  EXPECT_EQ(formats.Format(0, 2.5, false, -1), "2.500");
  EXPECT_EQ(formats.Format(1, 2.5, false, -1), "3");
}

}  // namespace
}  // namespace scrivo::excel
