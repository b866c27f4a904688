/*
 * Checks the CD image rules from iso_rules.h with tables and single expectations: when a size
 * calls for a question, whether free space is enough, the progress range, and small text helpers
 * for counts, year-month-day labels, image file names, folder paths and label lengths.
 */
#include "builder/cd/iso_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace libravo::cd {
namespace {

TEST(IsoRules, SizeQuestionAboveLimitOnly) {
  // The limit is inclusive: 190,000,000 asks no question, and one more asks.
  EXPECT_FALSE(IsoNeedsSizeQuestion(190'000'000));
  EXPECT_TRUE(IsoNeedsSizeQuestion(190'000'001));
  EXPECT_FALSE(IsoNeedsSizeQuestion(0));
}

TEST(IsoRules, FreeSpaceThresholds) {
  struct Case { std::uint64_t size; std::uint64_t freeK; bool room; };
  const Case cases[] = {
      {9'500'000, 10'000, true},
      {9'500'000, 9'999, false},
      {949, 0, true},          // below one unit: nothing needed
      {950, 0, false},         // unknown free space refuses
      {UINT64_MAX, UINT64_MAX, true},
  };
  // The loop reports no row index, so the size and free amount are streamed to name a failing row.
  for (const Case& c : cases) EXPECT_EQ(HasRoomForIso(c.size, c.freeK), c.room) << c.size << " " << c.freeK;
}

TEST(IsoRules, ProgressRange) {
  struct Case { std::uint64_t size; int calibration; int range; };
  const Case cases[] = {
      {3'000'000, 10, 5},
      {200'000'000, 10, 200},
      {25'000'000, 80, 200},
      {999'999, 1000, 5},
      {200'000'000, 0, 5},
      {200'000'000, -7, 5},
      {UINT64_MAX, INT_MAX, INT_MAX},
  };
  // Rows expect 5 for a small size and for a zero or negative calibration, 200 for two large
  // cases, and INT_MAX when both inputs are at their maximum.
  for (const Case& c : cases) EXPECT_EQ(IsoProgressRange(c.size, c.calibration), c.range) << c.size;
}

TEST(IsoRules, Texts) {
  EXPECT_EQ(IsoCountText(12), "0012");
  // 1234 gives 0234: the expected text keeps the last three digits and pads them to four places.
  EXPECT_EQ(IsoCountText(1234), "0234");
  EXPECT_EQ(IsoCountText(0), "0000");
  // Two-digit year, then month and day, each zero-padded: 2002, 3, 15 gives 020315.
  EXPECT_EQ(DateLabel(2002, 3, 15), "020315");
  EXPECT_EQ(DateLabel(2026, 12, 1), "261201");
  EXPECT_EQ(IsoFileNameFromBox("my cd .iso"), "my_cd_.iso");
  EXPECT_EQ(WithTrailingSlash("/home/u"), "/home/u/");
  EXPECT_EQ(WithTrailingSlash("/home/u/"), "/home/u/");
  // A lone root keeps its one slash and gains no second one.
  EXPECT_EQ(WithTrailingSlash("/"), "/");
  // Accepted values run from 3 to 30 inclusive; 2 and 31 lie just outside.
  EXPECT_FALSE(IsAcceptableLabel(2));
  EXPECT_TRUE(IsAcceptableLabel(3));
  EXPECT_TRUE(IsAcceptableLabel(30));
  EXPECT_FALSE(IsAcceptableLabel(31));
}

}  // namespace
}  // namespace libravo::cd
