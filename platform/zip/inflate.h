// The one inflate (zlib) of the house: zip entries (raw deflate) and PDF
// streams (zlib-wrapped) both go through it, and the bounds that stop a
// decompression bomb are defined here once.
//
// Output goes to a sink in chunks as it comes. It stops at `cap` bytes (what
// fits is delivered), at the ratio bound when the caller asks for it to be
// checked as the input is consumed, at damage (zlib's words say what), or
// when the sink asks to stop. Nothing is printed: the outcome says it all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <string>

namespace platform::zip {

// Past kInflateRatioFloor bytes of output, deflated data may grow at most
// kMaxInflateRatio times its packed size; beyond that it is a bomb.
inline constexpr std::uint64_t kMaxInflateRatio = 250;
inline constexpr std::uint64_t kInflateRatioFloor = std::uint64_t{50} << 20;

// True when `unpacked` bytes out of `packed` break the ratio bound.
constexpr bool InflatesTooFar(std::uint64_t unpacked, std::uint64_t packed) {
  return unpacked > kInflateRatioFloor && unpacked / kMaxInflateRatio > packed;
}

enum class DeflateWrapper : std::uint8_t { kRaw, kZlib };

enum class InflateStatus : std::uint8_t {
  kDone,      // the stream ended; every byte was delivered
  kDamaged,   // the data is wrong or ends before the stream does (`message`)
  kCapped,    // the output reached `cap` with more to come
  kTooFar,    // the ratio bound, checked against the input consumed so far
  kStopped,   // the sink asked to stop
  kNoMemory,  // zlib could not start
};

struct InflateOptions {
  DeflateWrapper wrapper = DeflateWrapper::kZlib;
  std::uint64_t cap = std::numeric_limits<std::uint64_t>::max();
  // Checks InflatesTooFar(produced, consumed) after every chunk; callers that
  // know the unpacked size beforehand check it once instead.
  bool ratioAsConsumed = false;
};

struct InflateOutcome {
  InflateStatus status = InflateStatus::kDone;
  std::uint64_t produced = 0;  // bytes handed to the sink
  // kDamaged: zlib's message ("invalid block type", "incorrect data check"),
  // or "unexpected end of data" when the input stops short.
  std::string message;
};

// Returns false to stop.
using InflateSink = std::function<bool(std::span<const std::uint8_t> chunk)>;

InflateOutcome Inflate(std::span<const std::uint8_t> input, const InflateOptions& options,
                       const InflateSink& sink);

// The same into one string.
InflateOutcome InflateInto(std::span<const std::uint8_t> input, const InflateOptions& options,
                           std::string& out);

}  // namespace platform::zip
