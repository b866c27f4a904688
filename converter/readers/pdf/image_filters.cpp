/*
 * Wraps the shared stream decoders for LZW and RunLength in the image filters' FilterOutput, and
 * decodes ASCIIHex and Flate image data itself under the caller's byte cap. Each function returns
 * the output made so far with two flags: truncated when the cap stopped it, damaged when bad data
 * did.
 */
#include "converter/readers/pdf/image_filters.h"

#include <cstdint>
#include <utility>

#include "converter/readers/pdf/stream_filters.h"
#include "converter/readers/pdf/tokens.h"
#include "platform/zip/inflate.h"

namespace scrivo::pdf {

namespace {

// The stream decoders' outcome in the image filters' terms.
FilterOutput FromStream(InflateResult r) {
  FilterOutput out;
  out.data = std::move(r.data);
  out.truncated = r.truncated;
  // Any non-empty error text counts as damage, but the bytes decoded before it are still returned.
  out.damaged = !r.error.empty();
  return out;
}

}  // namespace

// The decoders every stream shares (stream_filters.h), with the image
// filters' argument order.
FilterOutput ImageLzwDecode(std::string_view data, bool earlyChange, std::size_t cap) {
  return FromStream(LzwDecode(data, cap, earlyChange));
}

FilterOutput ImageRunLengthDecode(std::string_view data, std::size_t cap) {
  return FromStream(RunLengthDecode(data, cap));
}

// Pairs digits into bytes, high nibble first. Whitespace is skipped, '>' ends the data, and any
// other character marks damage and stops. For example, "4 1 4>" gives 0x41, then the lone 4
// becomes 0x40.
FilterOutput AsciiHexDecode(std::string_view data, std::size_t cap) {
  FilterOutput out;
  int high = -1;
  for (const char c : data) {
    if (c == '>') break;
    const int digit = HexDigitValue(static_cast<unsigned char>(c));
    if (digit < 0) {
      if (!IsSpace(static_cast<unsigned char>(c))) {
        out.damaged = true;
        break;
      }
      continue;
    }
    if (high < 0) {
      high = digit;
      continue;
    }
    // The cap is tested before each byte is pushed, so the output never grows past it.
    if (out.data.size() >= cap) {
      out.truncated = true;
      break;
    }
    out.data.push_back(static_cast<char>(high << 4 | digit));
    high = -1;
  }
  // An odd final digit is padded with a zero low nibble, but only while the cap leaves room.
  if (high >= 0 && out.data.size() < cap) out.data.push_back(static_cast<char>(high << 4));
  return out;
}

FilterOutput InflateImageData(std::string_view data, std::size_t cap) {
  // The house's one inflate, without the ratio bound: the cap bounds it.
  FilterOutput out;
  platform::zip::InflateOptions options;
  options.cap = cap;
  const platform::zip::InflateOutcome outcome = platform::zip::InflateInto(
      {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()}, options, out.data);
  // Running out of memory is reported as damage, like corrupt data.
  out.truncated = outcome.status == platform::zip::InflateStatus::kCapped;
  out.damaged = outcome.status == platform::zip::InflateStatus::kDamaged ||
                outcome.status == platform::zip::InflateStatus::kNoMemory;
  return out;
}

}  // namespace scrivo::pdf
