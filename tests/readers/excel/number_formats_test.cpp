#include "converter/readers/excel/number_formats.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace scrivo::excel {
namespace {

TEST(ExcelNumberFormats, BuiltInFormats) {
  NumberFormats formats;
  for (std::uint16_t index = 0; index < 64; ++index) formats.AddXf(index);
  struct Case {
    std::uint16_t xf;
    double value;
    const char* expected;
  } const cases[] = {
      {0, 3.14159, "3.14"},
      {0, 2.5, "2.5"},
      {0, 10, "10"},
      {0, 0, "0"},
      {0, -1234.5678, "-1234.57"},
      {0, 1e20, "100000000000000000000"},
      {1, 2.5, "2"},
      {2, 2.346, "2.35"},
      {3, 1234.5, "1234"},
      {9, 0.126, "13%"},
      {10, 0.125, "12.50%"},
      {11, 123456, "1.234560e+05"},
      {14, 37000, "2001/04/19"},
      {15, 37000, "19-Apr-01"},
      {16, 37000, "19-Apr"},
      {17, 37000, "Apr-01"},
      {18, 37000.65, "15:36 PM"},
      {19, 37000.25, "06:00:00 AM"},
      {20, 0.5, "12:00"},
      {21, 0.75, "18:00:00"},
      {22, 37000.5, "2001/04/19 12:00"},
      {30, 37000, "04/19/01"},
      {31, 37000,
       "2001\x94\x4e"
       "04\x8c\x8e"
       "19\x93\xfa"},
      {32, 0.5,
       "12\x8e\x9e"
       "00\x95\xaa"},
      {33, 0.5,
       "12\x8e\x9e"
       "00\x95\xaa"
       "00\x95\x62"},
      {39, 1.005, "1.00"},
      {45, 0.5, "00:00"},
      {46, 1.5, "[12]:00:00"},
      {48, 0.5, "5.000000e-01"},
      {55, 37000,
       "2001\x94\x4e"
       "04\x8c\x8e"},
      {56, 37000,
       "04\x8c\x8e"
       "19\x93\xfa"},
      {57, 37000, "2001.04.19"},
      {58, 37000,
       "2001\x94\x4e"
       "04\x8c\x8e"
       "19\x93\xfa"},
      {63, 7.5, "8"},
      // No date: the date type's "invalid" text.
      {14, -1e7, "Invalid DateTime"},
      {14, std::numeric_limits<double>::quiet_NaN(), "Invalid DateTime"},
      // Past the XF table: an integer.
      {64, 2.75, "3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formats.Format(c.xf, c.value, false, 2), c.expected)
        << "xf " << c.xf << " value " << c.value;
  }
  EXPECT_EQ(formats.Format(14, 37000, true, 2), "2005/04/20");
  EXPECT_EQ(formats.Format(0, 3.14159, false, 4), "3.1416");
  EXPECT_EQ(formats.Format(0, 3.14159, false, 0), "3");
  EXPECT_EQ(formats.Format(0, 1.0 / 3, false, 1000), "0.333333333333333314829616256247");
}

TEST(ExcelNumberFormats, WorkbookFormats) {
  struct Case {
    std::uint16_t index;
    const char* text;
    double value;
    const char* expected;
  } const cases[] = {
      {176, "#,##0.000", 1234.5, "1234.500"},
      {177, "0%", 0.126, "13%"},
      {178, "0.0%", 0.985, "98.5%"},
      {179, "yyyy/m/d h:mm", 37000.75, "2001/04/19"},
      {180, "yyyy\\-mm\\-dd", 37000, "2001/04/19"},
      {181,
       "[$-411]ggge\x94\x4e"
       "m\x8c\x8e"
       "d\x93\xfa",
       37000, "2001/04/19"},
      // From 64 on: what LibreOffice and Excel 97 write from 164.
      {164, "0.00", 98.5, "98.50"},
      {165, "General", 98.25, "98.25"},
      {166, "GENERAL", 98.0, "98"},
      {64, "0.0", 1.25, "1.2"},
      {2000, "0.0", 1.25, "1.2"},
      // Nothing to classify: the fallback of the index.
      {100, "@", 0.5, "0"},
      {101, "h:mm", 0.5, "1899/12/30"},  // any m counts as a date
      {200, "@", 0.5, "0.50"},
      // Indexes of the built-in table keep their meaning.
      {14, "0.00", 37000, "2001/04/19"},
      {0, "0.000", 2.5, "2.5"},
  };
  for (const Case& c : cases) {
    NumberFormats formats;
    formats.AddXf(c.index);
    formats.Register(c.index, c.text);
    EXPECT_EQ(formats.Format(0, c.value, false, 2), c.expected) << c.index << " " << c.text;
  }
}

TEST(ExcelNumberFormats, ALaterUnknownTextKeepsTheRegisteredFormat) {
  NumberFormats formats;
  formats.AddXf(170);
  formats.Register(170, "0.000");
  formats.Register(170, "@");
  EXPECT_EQ(formats.Format(0, 1, false, 2), "1.000");
}

TEST(ExcelNumberFormats, ClassificationOfFormatTexts) {
  EXPECT_EQ(ClassifyFormatText("0." + std::string(300, '0'))->decimals, 30);
  EXPECT_EQ(ClassifyFormatText("#,##0.00_);[Red](#,##0.00)")->decimals, 2);
  EXPECT_EQ(ClassifyFormatText("0.00E+00")->kind, FormatKind::kFixed);
  EXPECT_FALSE(ClassifyFormatText("").has_value());
  EXPECT_FALSE(ClassifyFormatText("@").has_value());
}

}  // namespace
}  // namespace scrivo::excel
