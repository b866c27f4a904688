// The stream decoders: Flate (zlib, through the house's one inflate) and LZW
// with the PNG and TIFF predictors, run-length and ASCII85. None of them reads outside its input,
// grows past its cap or prints anything.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace scrivo::pdf {

struct InflateResult {
  std::string data;        // what was decoded, up to damage or a bound
  bool truncated = false;  // stopped at the cap or the ratio bound
  std::string error;       // damage, in zlib's words ("inflate: invalid block type"); empty when whole
};

// Decodes a zlib stream. Output beyond `cap` bytes, or beyond the inflate
// ratio bound (platform/zip/inflate.h) as the input is consumed, is cut off
// (truncated set). A wrong checksum alone leaves the data whole, as other PDF
// readers take it.
InflateResult Inflate(std::string_view data, std::size_t cap);

// Decodes LZW data (9- to 12-bit codes, 256 clears the table, 257 ends the
// data; `earlyChange` widens the codes one code early, as PDF's default
// does), with the same bounds and outcome as Inflate.
InflateResult LzwDecode(std::string_view data, std::size_t cap, bool earlyChange = true);

// Decodes run-length data (a length byte, then that many bytes plus one, or
// one byte 257 minus it times; 128 ends it), up to `cap` bytes.
InflateResult RunLengthDecode(std::string_view data, std::size_t cap);

// Decodes ASCII85 data up to "~" or its end; nullopt on a character outside the
// alphabet, a "z" inside a group or a final group of one character.
std::optional<std::string> Ascii85Decode(std::string_view data);

struct PredictorParams {
  int predictor = 1;  // 1 none, 2 TIFF, 10..15 PNG
  int colors = 1;
  int bitsPerComponent = 8;
  int columns = 1;
};

// Undoes a PNG (10..15) or TIFF (2) predictor. nullopt for parameters out of
// range; rows cut short at the end are decoded as far as they go.
std::optional<std::string> UndoPredictor(std::string_view data, const PredictorParams& params);

}  // namespace scrivo::pdf
