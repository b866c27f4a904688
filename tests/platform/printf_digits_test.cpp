/*
 * Requires AppendFixed and AppendScientific to produce exactly what snprintf gives for %.*f and
 * %.*e. The values are chosen edge cases at precisions 0 to 17 and 30, plus 20000 generated
 * values.
 */
#include "platform/numbers/printf_digits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

namespace {

std::string Printf(const char* format, int precision, double value) {
  // 512 bytes holds the longest case: -1.7976931348623157e308 in %.30f is 309 integer digits, a
  // sign, a point and 30 decimals, 341 characters in all.
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, precision, value);
  return buffer;
}

void ExpectSameAsPrintf(double value, int precision) {
  std::string fixed, scientific;
  platform::AppendFixed(fixed, value, precision);
  platform::AppendScientific(scientific, value, precision);
  EXPECT_EQ(fixed, Printf("%.*f", precision, value)) << value << " precision " << precision;
  EXPECT_EQ(scientific, Printf("%.*e", precision, value)) << value << " precision " << precision;
}

TEST(PrintfDigits, EdgeValues) {
  const double inf = std::numeric_limits<double>::infinity();
  // Ties that round either way, powers of ten where double precision runs out, the extremes and
  // the special values.
  const double values[] = {0.0, -0.0, 0.5, 1.5, 2.5, -2.5, 0.125, 0.005, 1.005, 98.5, 1e15, 1e22, 1e23,
                           -1.7976931348623157e308, 5e-324, 2.2250738585072014e-308, 123456789.987654321,
                           0.1 + 0.2, 1125899906842623.5, inf, -inf, std::nan("")};
  for (const double v : values) {
    for (int precision = 0; precision <= 17; ++precision) ExpectSameAsPrintf(v, precision);
    // Precision 30 goes past the 17 digits a double needs, so the exact binary expansion is
    // expected to match as well.
    ExpectSameAsPrintf(v, 30);
  }
}

// Worksheet-like numbers: prices, halves, integers, and random bit patterns.
TEST(PrintfDigits, RandomValues) {
  // A fixed seed, so a failing value reappears on every run.
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    const int precision = static_cast<int>(random() % 16);
    double value = 0;
    switch (i % 4) {
      case 0: value = static_cast<double>(random() % 100000) / 100; break;
      case 1: value = static_cast<double>(static_cast<std::int64_t>(random() % 2000000) - 1000000) * 0.5; break;
      // A 53-bit integer scaled by 2^-60 to 2^19, covering long fractions and exact integers
      // alike.
      case 2: value = std::ldexp(static_cast<double>(random() % (1ull << 53)), static_cast<int>(random() % 80) - 60); break;
      default: {
        // Raw bit patterns also bring subnormals, infinities and NaNs.
        const std::uint64_t bits = random();
        std::memcpy(&value, &bits, sizeof value);
      }
    }
    ExpectSameAsPrintf(value, precision);
  }
}

}  // namespace
