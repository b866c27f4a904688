/*
 * Checks that Unix seconds and FILETIME ticks format as ISO UTC text, including negative seconds
 * and a leap day; that an out-of-range year and a zero FILETIME give an empty string; and
 * DaysFromCivil.
 */
#include "platform/dates/iso_time.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(IsoTime, UnixSecondsAndFileTimes) {
  EXPECT_EQ(IsoUtcFromUnix(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(IsoUtcFromUnix(1709512200), "2024-03-04T00:30:00Z");
  EXPECT_EQ(IsoUtcFromUnix(-1), "1969-12-31T23:59:59Z");
  EXPECT_EQ(IsoUtcFromUnix(951782400), "2000-02-29T00:00:00Z");
  EXPECT_EQ(IsoUtcFromUnix(253402300800), "");  // year 10000
  EXPECT_EQ(IsoUtcFromFileTime(116444736000000000ull), "1970-01-01T00:00:00Z");
  EXPECT_EQ(IsoUtcFromFileTime(0), "");
  EXPECT_EQ(DaysFromCivil(2024, 3, 4), 19786);
}

}  // namespace
}  // namespace platform
