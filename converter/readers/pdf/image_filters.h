// The stream filters image data may carry besides those every stream may
// (stream_filters.h): LZW, RunLength and ASCIIHex. Each stops at `cap` bytes
// of output (truncated set) and never reads outside its input; damaged data
// ends the output where the damage starts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace scrivo::pdf {

struct FilterOutput {
  std::string data;
  bool truncated = false;  // stopped at the cap
  bool damaged = false;    // stopped at bad data before its end
};

FilterOutput ImageLzwDecode(std::string_view data, bool earlyChange, std::size_t cap);
FilterOutput ImageRunLengthDecode(std::string_view data, std::size_t cap);
FilterOutput AsciiHexDecode(std::string_view data, std::size_t cap);

}  // namespace scrivo::pdf

namespace scrivo::pdf {

// Flate for image data: unlike the stream decoder, what came before damage
// is kept (a scan cut short still has its top rows).
FilterOutput InflateImageData(std::string_view data, std::size_t cap);

}  // namespace scrivo::pdf
