/*
 * Produces deflate data with zlib itself and checks InflateInto's outcome for each wrapper, for
 * misread and truncated input, for an output cap, and for the ratio bound that stops a highly
 * compressed input. It then checks that Inflate stops once its sink returns false. InflatesTooFar,
 * the ratio rule on its own, is tested at its edges. Every table case also requires the reported
 * produced count to equal the bytes appended.
 */
#include "platform/zip/inflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace platform::zip {
namespace {

std::vector<std::uint8_t> Deflate(const std::string& text, DeflateWrapper wrapper) {
  z_stream z{};
  // Compression level 9. Negative window bits give a raw stream with no zlib header or checksum;
  // positive bits give the zlib wrapper.
  deflateInit2(&z, 9, Z_DEFLATED, wrapper == DeflateWrapper::kRaw ? -MAX_WBITS : MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // deflateBound leaves enough room for a single Z_FINISH call to complete the stream, so no
  // output loop is needed.
  std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(text.size())));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  z.avail_in = static_cast<uInt>(text.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

TEST(Inflate, OneInflateForEveryWrapperAndBound) {
  const std::string text(300000, 'q');
  const std::vector<std::uint8_t> zlib = Deflate(text, DeflateWrapper::kZlib);
  const std::vector<std::uint8_t> raw = Deflate(text, DeflateWrapper::kRaw);
  // The first half of a valid stream, which the table expects to be reported as damaged with
  // zlib's end-of-data message.
  const std::vector<std::uint8_t> cut(zlib.begin(), zlib.begin() + static_cast<std::ptrdiff_t>(zlib.size() / 2));
  // 60 MiB of zeros compresses very tightly, giving the high ratio that the bomb cases need.
  const std::vector<std::uint8_t> bomb = Deflate(std::string(std::size_t{60} << 20, '\0'), DeflateWrapper::kZlib);
  struct Case {
    std::string_view name;
    const std::vector<std::uint8_t>& input;
    InflateOptions options;
    InflateStatus status;
    std::uint64_t produced;  // 0: any
    std::string_view message;
  };
  const Case cases[] = {
      {"zlib", zlib, {}, InflateStatus::kDone, text.size(), ""},
      {"raw", raw, {DeflateWrapper::kRaw}, InflateStatus::kDone, text.size(), ""},
      {"raw read as zlib", raw, {}, InflateStatus::kDamaged, 0, "incorrect header check"},
      {"cut short", cut, {}, InflateStatus::kDamaged, 0, "unexpected end of data"},
      {"capped", zlib, {DeflateWrapper::kZlib, 1000}, InflateStatus::kCapped, 1000, ""},
      {"cap of exactly the size", zlib, {DeflateWrapper::kZlib, text.size()}, InflateStatus::kDone, text.size(), ""},
      // About 1000 times its packed size: stopped past the floor.
      {"bomb", bomb, {DeflateWrapper::kZlib, UINT64_MAX, true}, InflateStatus::kTooFar, 0, ""},
      {"bomb without the ratio", bomb, {}, InflateStatus::kDone, std::uint64_t{60} << 20, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name));
    std::string out;
    const InflateOutcome outcome = InflateInto(c.input, c.options, out);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(outcome.produced, out.size());
    if (c.produced != 0) {
      EXPECT_EQ(out.size(), c.produced);
    }
    // Stopped by the ratio: more than the floor was produced, but not the whole 60 MiB.
    if (c.status == InflateStatus::kTooFar) {
      EXPECT_GT(out.size(), kInflateRatioFloor);
      EXPECT_LT(out.size(), std::uint64_t{60} << 20);
    }
  }
  // The sink may stop it.
  int chunks = 0;
  // The sink returns true on its first call (chunks becomes 1) and false on its second, so
  // inflation is expected to stop with exactly two chunks delivered.
  EXPECT_EQ(Inflate(zlib, {}, [&](std::span<const std::uint8_t>) { return ++chunks < 2; }).status, InflateStatus::kStopped);
  EXPECT_EQ(chunks, 2);
}

TEST(Inflate, TheRatioBound) {
  EXPECT_FALSE(InflatesTooFar(kInflateRatioFloor, 1));                 // up to the floor, anything goes
  EXPECT_TRUE(InflatesTooFar(kInflateRatioFloor + kMaxInflateRatio, 1));
  // With 1 MiB of input, 250 MiB of output is allowed and 251 MiB is not.
  EXPECT_FALSE(InflatesTooFar(std::uint64_t{250} << 20, std::uint64_t{1} << 20));  // 250 times
  EXPECT_TRUE(InflatesTooFar(std::uint64_t{251} << 20, std::uint64_t{1} << 20));
}

}  // namespace
}  // namespace platform::zip
