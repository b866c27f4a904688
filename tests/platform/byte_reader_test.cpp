/*
 * Tests a cursor over bytes that reads integers in either byte order, and the offset-based helpers
 * beside it: a short read returns zero and leaves the reader failed with nothing remaining, and
 * lengths or offsets near SIZE_MAX fail instead of wrapping.
 */
#include "platform/bytes/byte_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::ByteReader;

TEST(ByteReader, ReadsBothByteOrders) {
  const std::vector<std::uint8_t> data = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  ByteReader r(data);
  EXPECT_EQ(r.u16le(), 0x0201);
  EXPECT_EQ(r.u16be(), 0x0304);
  EXPECT_EQ(r.u32le(), 0x08070605u);
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.atEnd());
  EXPECT_EQ(platform::U32be(data, 4), 0x05060708u);
}

TEST(ByteReader, ReadingPastTheEndFailsAndStaysFailed) {
  const std::vector<std::uint8_t> data = {0xAA, 0xBB, 0xCC};
  ByteReader r(data);
  EXPECT_EQ(r.u32le(), 0u);  // needs 4, has 3
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.u8(), 0);  // nothing more is read after a failure
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_TRUE(r.bytes(1).empty());
}

TEST(ByteReader, HugeLengthsAndOffsetsNeverWrap) {
  const std::vector<std::uint8_t> data(16, 0);
  // The second argument starts the cursor at offset 8; an offset of 17, past the 16 bytes, fails
  // at once.
  ByteReader r(data, 8);
  r.skip(SIZE_MAX);
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(platform::Slice(data, 8, SIZE_MAX).has_value());
  EXPECT_FALSE(platform::U16le(data, SIZE_MAX).has_value());
  ByteReader beyond(data, 17);
  EXPECT_FALSE(beyond.ok());
}

}  // namespace
