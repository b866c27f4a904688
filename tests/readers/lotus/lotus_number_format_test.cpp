/*
 * Checks FormatNumber, which turns a Lotus format byte and a double into text. With bits 0x10
 * clear, the 0x00 and 0x0F cases show the low nibble giving the decimal places; the 0x10 to 0x60
 * cases show the bits above it choosing fixed, scientific, currency, percent and other layouts.
 * The 0x7x cases cover general, date and month forms. The top bit does not change the result. NaN
 * gives empty text in every kind tried.
 */
#include "converter/readers/lotus/lotus_number_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>

namespace scrivo {
namespace {

// The digits are printf's, at the extremes too.
TEST(LotusNumberFormatTest, DigitsMatchPrintf) {
  // The values cover signed zero, the halfway values 0.5 and 2.5 where rounding shows, the largest
  // double, the smallest subnormal and infinity.
  const double values[] = {0.0, -0.0, 0.5, 2.5, 1e308, -1.7976931348623157e308, 5e-324, 123456789.987654321,
                           std::numeric_limits<double>::infinity()};
  for (const double v : values) {
    for (int digits : {0, 1, 7, 15}) {
      // 512 bytes holds the fixed form of -1.797e308 with 15 decimals: a sign, 309 digits, a point
      // and 15 decimals.
      char fixed[512], scientific[64];
      std::snprintf(fixed, sizeof fixed, "%.*f", digits, v);
      std::snprintf(scientific, sizeof scientific, "%.*e", digits, v);
      EXPECT_EQ(FormatNumber(static_cast<std::uint8_t>(digits), v), fixed) << v << " " << digits;
      // OR-ing 0x10 into the same digit count must give printf's %e output.
      EXPECT_EQ(FormatNumber(static_cast<std::uint8_t>(0x10 | digits), v), scientific) << v << " " << digits;
    }
  }
}

TEST(LotusNumberFormatTest, FormatsEachKind) {
  struct Case {
    std::uint8_t format;
    double value;
    std::string text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {0x02, 42, "42.00"},
      {0x00, -1, "-1"},
      {0x0F, 0.5, "0.500000000000000"},
      {0x82, 42, "42.00"},  // protection bit is no kind
      {0x12, 1234.5, "1.23e+03"},
      {0x10, -0.5, "-5e-01"},
      {0x22, 1500, "\\1500.00"},
      {0x20, -3, "\\-3"},
      {0x31, 0.125, "12.5%"},
      {0x30, 1, "100%"},
      {0x42, 3.14159, "3.14"},
      {0x51, 3.14159, "3.1"},
      {0x63, 3.14159, "3.142"},
      {0x72, 36526, "2000/01/01"},
      {0x72, 36526.75, "2000/01/01"},
      {0x73, 45356, "03\x8C\x8E" "05\x93\xFA"},
      {0x74, 45356, "2024\x94\x4E" "03\x8C\x8E"},
      {0x75, 45356, ""},
      {0x71, 3.5, "3.5"},
      {0x7F, 42, "42"},
      {0x70, -0.25, "-0.25"},
      {0x76, 1e6, "1000000"},
      {0x71, 1.0 / 3, "0.333333"},
      {0x72, 1e7, "10000000"},  // beyond the calendar: the day count itself
      {0x73, -1e6, "-1000000"},
      {0x02, nan, ""},
      {0x72, nan, ""},
      {0x71, nan, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatNumber(c.format, c.value), c.text)
        << "format 0x" << std::hex << int(c.format) << " value " << c.value;
  }
}

TEST(LotusNumberFormatTest, HugeValuesAreWrittenWhole) {
  // 1e300 written whole with 15 decimals is 301 integer digits, a point and 15 decimals, which is
  // 317 characters, with no switch to scientific notation.
  const std::string text = FormatNumber(0x0F, 1e300);
  EXPECT_EQ(text.size(), 301u + 1 + 15);
  EXPECT_EQ(text.substr(0, 4), "1000");
}

}  // namespace
}  // namespace scrivo
