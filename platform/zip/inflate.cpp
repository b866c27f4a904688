/*
 * Runs zlib's inflate over the input span in rounds of up to 64 KiB of output, passes each round
 * to the sink, and turns zlib's return codes and the cap and ratio options into an InflateOutcome;
 * InflateInto uses a sink that appends to a string.
 */
#include "platform/zip/inflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>

namespace platform::zip {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

InflateOutcome Inflate(std::span<const std::uint8_t> input, const InflateOptions& options,
                       const InflateSink& sink) {
  InflateOutcome outcome;
  z_stream z{};
  // Negative window bits select raw deflate, with no header or checksum; MAX_WBITS expects the
  // zlib wrapper and checks its Adler-32.
  const int bits = options.wrapper == DeflateWrapper::kRaw ? -MAX_WBITS : MAX_WBITS;
  if (inflateInit2(&z, bits) != Z_OK) {
    outcome.status = InflateStatus::kNoMemory;
    outcome.message = z.msg ? z.msg : "cannot start";
    return outcome;
  }
  // inflateEnd runs on every return once init has succeeded.
  struct Ender {
    z_stream* z;
    ~Ender() { inflateEnd(z); }
  } ender{&z};
  std::array<std::uint8_t, kChunk> buffer;
  std::size_t fed = 0;
  while (true) {
    // zlib's counters are 32-bit: the input goes in slices.
    if (z.avail_in == 0 && fed < input.size()) {
      // A 3 GiB input goes in as three 1 GiB slices, each once the previous one is used up.
      const std::size_t n = std::min<std::size_t>(input.size() - fed, std::size_t{1} << 30);
      z.next_in = const_cast<Bytef*>(input.data() + fed);
      z.avail_in = static_cast<uInt>(n);
      fed += n;
    }
    z.next_out = buffer.data();
    z.avail_out = static_cast<uInt>(buffer.size());
    const int rc = inflate(&z, Z_NO_FLUSH);
    const std::size_t n = buffer.size() - z.avail_out;
    // What came before damage is delivered: callers decide whether to keep it.
    const std::uint64_t room = options.cap - outcome.produced;
    const std::size_t take = n > room ? static_cast<std::size_t>(room) : n;
    if (take > 0) {
      outcome.produced += take;
      if (!sink(std::span<const std::uint8_t>(buffer.data(), take))) {
        outcome.status = InflateStatus::kStopped;
        return outcome;
      }
    }
    if (rc != Z_OK && rc != Z_STREAM_END) {
      outcome.status = InflateStatus::kDamaged;
      outcome.message = z.msg ? z.msg : "unexpected end of data";
      return outcome;
    }
    if (take < n) {
      outcome.status = InflateStatus::kCapped;
      return outcome;
    }
    if (rc == Z_STREAM_END) return outcome;
    // Bytes consumed are those fed minus those zlib has not yet taken.
    if (options.ratioAsConsumed && InflatesTooFar(outcome.produced, fed - z.avail_in)) {
      outcome.status = InflateStatus::kTooFar;
      return outcome;
    }
    // No progress with all input given: the stream is cut short.
    if (n == 0 && z.avail_in == 0 && fed == input.size()) {
      outcome.status = InflateStatus::kDamaged;
      outcome.message = "unexpected end of data";
      return outcome;
    }
  }
}

InflateOutcome InflateInto(std::span<const std::uint8_t> input, const InflateOptions& options,
                           std::string& out) {
  return Inflate(input, options, [&out](std::span<const std::uint8_t> chunk) {
    out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    return true;
  });
}

}  // namespace platform::zip
